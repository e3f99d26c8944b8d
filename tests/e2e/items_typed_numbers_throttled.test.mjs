// The product form's number fields typed at any speed on a processor six times slower, as the
// stored product keeps them.

import { describeTypedNumberFields } from './support/items_typed_numbers.mjs';

describeTypedNumberFields(['throttled']);
