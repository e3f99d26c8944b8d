#pragma once
// Numbers written into texts (messages, descriptions, labels, printed quantities): fixed-point
// digits rounded to a few decimals, trailing zeros and a bare point dropped, never an exponent.
// The rounding takes off the binary noise that sums and products of decimals carry
// (25.790999999999997 is "25.791", 0.1 + 0.2 is "0.3") and leaves integers and short decimals
// as they are (2 is "2", 1.5 is "1.5", 1e20 is "100000000000000000000"). A value that rounds to
// zero shows no minus sign.

#include <string>

namespace tillora {

// At most 6 decimals: rates, prices and percents in texts.
std::string number_text(double value);

// At most 3 decimals, the precision a quantity or a stock level is kept at: 238.87699999999998
// is "238.877".
std::string quantity_text(double value);

}  // namespace tillora
