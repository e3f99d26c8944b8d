#pragma once
// Shortcuts of the catalogue command tests: products made through items_create, and direct SQL
// for the states the commands cannot make (a lost stock row, an odd status).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "support/app_harness.h"

namespace tillora::testing {

// Creates a product in category "General" with the given fields added; answers its id.
std::int64_t add_item(AppHarness& harness, std::string_view name,
                      const json& fields = json::object());

void run_sql(AppHarness& harness, std::string_view sql, db::Params params = {});

// The product's stored stock, or nothing without a stock row.
std::optional<double> stored_stock(AppHarness& harness, std::int64_t item_id);

// The "name" of each row of a list answer, in order.
std::vector<std::string> names_of(const json& items);

// COUNT(*) of a query.
std::int64_t count_of(AppHarness& harness, std::string_view sql, db::Params params = {});

}  // namespace tillora::testing
