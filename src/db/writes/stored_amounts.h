#pragma once
// The bound on every figure the shared writes store: prices, quantities, stock levels, totals,
// cash amounts and payments. No shop reaches a trillion in one figure; beyond that a figure is a
// mistake or an attack, and a few of them add up to infinity, which SQLite stores and every
// total read after it (the cash balance, the profit) answers as null. Each write checks its
// figures before its statement runs, so a refusal leaves the caller's transaction to roll back
// with nothing written.

#include <initializer_list>
#include <string_view>

namespace tillora::db {

inline constexpr double k_largest_amount = 1e12;

// The refusals: money, and the quantities of stock, sales and production.
inline constexpr std::string_view k_amount_too_large = "Amount is too large";
inline constexpr std::string_view k_quantity_too_large = "Quantity is too large";

// Throws InputRefusal(refusal) unless every value is a finite number at most k_largest_amount
// away from 0.
void require_storable(std::initializer_list<double> values,
                      std::string_view refusal = k_amount_too_large);

}  // namespace tillora::db
