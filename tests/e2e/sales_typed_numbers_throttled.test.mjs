// The point-of-sale page's number fields typed at any speed on a processor six times slower, as
// the stored order keeps them.

import { describeTypedNumbers } from './support/sales_typed_numbers.mjs';

describeTypedNumbers(['throttled']);
