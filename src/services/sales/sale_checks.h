#pragma once
// The checks that every new sale shares, an order's lines and a single sale entry alike, so a
// till, a LAN peer and the terminal's own commands are held to the same rules. A quantity of 0
// would store a sale of nothing with a cash row of 0, a negative one would raise the stock, and
// a payment method outside the three the books count would be summed in no figure's column.

#include <string_view>

namespace tillora {

constexpr std::string_view k_invalid_payment_method =
    "Payment method must be cash, online or credit";

// Finite and above 0.
bool is_positive_quantity(double quantity);

// Throws CommandError(k_invalid_payment_method) unless the method is exactly "cash", "online" or
// "credit" (case-sensitive, as the books compare it).
void require_payment_method(std::string_view method);

}  // namespace tillora
