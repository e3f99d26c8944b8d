// The product form's number fields typed at any speed on a quiet page, as the stored product
// keeps them.

import { describeTypedNumberFields } from './support/items_typed_numbers.mjs';

describeTypedNumberFields([null]);
