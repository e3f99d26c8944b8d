/*
 * Products and orders are created through the harness's commands and helpers, while stock levels
 * and extra cash rows are written with SQL directly, past the checks of any command. A test
 * usually stocks items, joins order_line() results into place_order(), and then compares
 * cash_rows() with expected texts.
 */
#include "support/order_fixture.h"

#include <charconv>

#include "support/catalogue_fixture.h"

namespace tillora::testing {

std::int64_t add_stocked_item(AppHarness& harness, std::string_view name, double cost_price,
                              double selling_price, double stock) {
    const std::int64_t id =
        add_item(harness, name, {{"cost_price", cost_price}, {"selling_price", selling_price}});
    // An UPDATE changes nothing when no row matches, so this relies on add_item() having left a
    // stock row for the new item.
    run_sql(harness, "UPDATE stock SET current_quantity = ?1 WHERE item_id = ?2", {stock, id});
    return id;
}

json order_line(std::int64_t item_id, double quantity, double selling_price) {
    return {{"item_id", item_id}, {"quantity", quantity}, {"selling_price", selling_price}};
}

std::int64_t place_order(AppHarness& harness, const std::vector<json>& lines, const json& fields) {
    json order = {{"date", "2026-03-01"}, {"items", lines}};
    // Top-level keys in fields replace the defaults, so {"date": "2026-03-05"} moves the order and
    // an "items" key would replace lines entirely.
    if (fields.is_object()) order.update(fields);
    const json created = harness.ok("orders_create", {{"orderData", order}});
    // 0 stands for an answer without an id.
    return created.is_object() ? created.value("id", std::int64_t{0}) : 0;
}

namespace {

// The stored amount's own digits (the shortest that read back as it), so that a test sees what was
// written rather than a rounded text.
std::string stored_digits(double value) {
    // Fixed notation can be long: the largest double has 309 digits before the point. Whole
    // amounts get no decimals, so 10.0 reads "10".
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::vector<std::string> cash_rows(AppHarness& harness) {
    auto connection = harness.pool().acquire();
    return db::fetch_all(
        *connection, "SELECT * FROM cash_flow ORDER BY id", {}, [](const db::Row& row) {
            return row.text("date") + "|" + row.text("type") + "|" + row.text("category") + "|" +
                   stored_digits(row.real("amount")) + "|" + row.text("description");
        });
}

std::vector<std::int64_t> ids_of(const json& rows) {
    std::vector<std::int64_t> ids;
    for (const json& row : rows) ids.push_back(row["id"]);
    return ids;
}

void add_cash_row(AppHarness& harness, std::string_view category, std::string_view description,
                  double amount) {
    run_sql(harness,
            "INSERT INTO cash_flow (date, type, category, amount, description) VALUES "
            "('2026-03-01', 'IN', ?1, ?2, ?3)",
            {category, amount, description});
}

}  // namespace tillora::testing
