#pragma once
// Money as every document the program writes shows it (receipts, PDF reports, workbook texts):
// fixed-point with exactly two decimals, correctly rounded from the double (ties to even), a full
// stop as the decimal point, no grouping of thousands. A value that is not finite counts 0, and
// one that only shows below a cent (-0.001) shows no minus sign. The stored amount is never
// changed; only its text is.

#include <string>
#include <string_view>

namespace tillora {

// "1234.50", "-3.00", "3.19" for 3.1900000000000004.
std::string money_text(double value);

// The currency text, one space and the amount: "PKR 1234.50".
std::string money_text(std::string_view currency, double value);

}  // namespace tillora
