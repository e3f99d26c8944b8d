#pragma once
// What a credit order is, for every credit figure: paid "credit" (exactly) and not returned in
// full. What it still owes is its current `total_amount`, which each part payment lowers. The
// condition is fixed SQL text spliced into the statements; values are always bound.

#include <string_view>

namespace tillora::db {

// For statements over `orders` alone.
constexpr std::string_view k_credit_order = "payment_method = 'credit' AND status != 'returned'";
// For statements over `orders o` joined with `customers c`, which has a `status` of its own.
constexpr std::string_view k_credit_order_joined =
    "o.payment_method = 'credit' AND o.status != 'returned'";

}  // namespace tillora::db
