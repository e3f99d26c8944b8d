#pragma once
// Shortcuts of the order and sale command tests: stocked products, orders placed through
// orders_create, and the cash book read back as plain texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/app_harness.h"

namespace tillora::testing {

// A product with this cost and selling price whose stock row holds `stock`.
std::int64_t add_stocked_item(AppHarness& harness, std::string_view name, double cost_price,
                              double selling_price, double stock);

// One order line {item_id, quantity, selling_price}.
json order_line(std::int64_t item_id, double quantity, double selling_price);

// Places an order of these lines on 2026-03-01 with `fields` added; answers its id.
std::int64_t place_order(AppHarness& harness, const std::vector<json>& lines,
                         const json& fields = json::object());

// Every cash-book row as "date|type|category|amount|description", by id.
std::vector<std::string> cash_rows(AppHarness& harness);

// The `id` of each row of a list answer, in order.
std::vector<std::int64_t> ids_of(const json& rows);

// Adds a cash-book row directly.
void add_cash_row(AppHarness& harness, std::string_view category, std::string_view description,
                  double amount = 1);

}  // namespace tillora::testing
