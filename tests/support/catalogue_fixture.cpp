/*
 * Sets up and inspects catalogue data by two routes: products are created through the command, so
 * its checks apply, while the SQL helpers borrow a pooled connection and go straight to the
 * tables.
 */
#include "support/catalogue_fixture.h"

#include <gtest/gtest.h>

namespace tillora::testing {

std::int64_t add_item(AppHarness& harness, std::string_view name, const json& fields) {
    json item = {{"name", name}, {"category", "General"}};
    // Given fields win over the defaults, so a caller can replace the category or even the name.
    item.update(fields);
    const json created = harness.ok("items_create", {{"item", item}});
    // A failed creation has already been reported and gives 0 here.
    return created.is_object() ? created.value("id", std::int64_t{0}) : 0;
}

void run_sql(AppHarness& harness, std::string_view sql, db::Params params) {
    auto connection = harness.pool().acquire();
    db::execute(*connection, sql, params);
}

std::optional<double> stored_stock(AppHarness& harness, std::int64_t item_id) {
    auto connection = harness.pool().acquire();
    // An empty result means no row, which stays distinct from a stored quantity of 0.
    return db::fetch_optional(*connection, "SELECT current_quantity FROM stock WHERE item_id = ?1",
                              {item_id},
                              [](const db::Row& row) { return row.real("current_quantity"); });
}

std::vector<std::string> names_of(const json& items) {
    std::vector<std::string> names;
    // The null of a failed call has no elements and gives an empty list.
    for (const json& item : items) names.push_back(item["name"]);
    return names;
}

std::int64_t count_of(AppHarness& harness, std::string_view sql, db::Params params) {
    auto connection = harness.pool().acquire();
    return db::fetch_one(*connection, sql, params,
                         [](const db::Row& row) { return row.integer_at(0); });
}

}  // namespace tillora::testing
