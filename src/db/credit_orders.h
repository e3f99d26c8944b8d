#pragma once
// What a credit order is: paid "credit" (exactly) and not returned in full; and what an unpaid
// one is, for every credit figure: a credit order that still owes half a cent or more. A credit
// order paid in full keeps "credit" and owes 0: it is settled, counted and listed nowhere as
// owing. The conditions are fixed SQL text spliced into the statements; values are always bound.
//
// What a credit order still owes is its own figure: `amount_owed`, which part payments and
// returns lower, and which stays NULL while the order owes its whole `total_amount`. The order's
// `total_amount` and `subtotal` are what it sold and never change with a payment, so the revenue
// of the day it was sold stays as it was.

#include <string_view>

namespace tillora::db {

// For statements over `orders` alone.
constexpr std::string_view k_credit_order = "payment_method = 'credit' AND status != 'returned'";

// The unpaid credit orders, over `orders` alone and over `orders o` joined with `customers c`
// (which has a `status` of its own). Each begins with the condition of a credit order, so the
// partial indexes over the credit orders (migrations.cpp) serve these statements too.
constexpr std::string_view k_owing_credit_order =
    "payment_method = 'credit' AND status != 'returned' AND COALESCE(amount_owed, total_amount) "
    ">= 0.005";
constexpr std::string_view k_owing_credit_order_joined =
    "o.payment_method = 'credit' AND o.status != 'returned' AND COALESCE(o.amount_owed, "
    "o.total_amount) >= 0.005";

// What an order owes, as an expression over `orders` alone, and over `orders o`.
constexpr std::string_view k_owed = "COALESCE(amount_owed, total_amount)";
constexpr std::string_view k_owed_joined = "COALESCE(o.amount_owed, o.total_amount)";

}  // namespace tillora::db
