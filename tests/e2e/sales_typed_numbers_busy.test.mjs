// The point-of-sale page's number fields typed at any speed on a page whose main thread is busy,
// as the stored order keeps them.

import { describeTypedNumbers } from './support/sales_typed_numbers.mjs';

describeTypedNumbers(['busy']);
