/*
 * Runs the sales read commands (lists by day and range, one sale, the last id, a day's profit)
 * against a fresh harness in each test. Rows come in through commands, or through direct SQL where
 * a test needs values it controls. The tests count on ids running from 1 in insertion order, so an
 * extra setup row placed earlier shifts the ids expected later.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;

// Item id 1 is fixed, so the item to sell must be the first one the test adds. No price or payment
// method is sent.
json sale_on(const char* date, double quantity) {
    return {{"entry", {{"item_id", 1}, {"date", date}, {"quantity", quantity}}}};
}

TEST(SaleQueries, ListsByDateRangeAndId) {
    AppHarness harness;
    testing::add_stocked_item(harness, "Bread", 0, 4, 100);
    testing::run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Sara', '0300')");
    harness.ok("sales_create", sale_on("2026-03-01", 1));
    harness.ok("sales_create", sale_on("2026-03-02", 2));
    harness.ok(
        "sales_create",
        {{"entry", {{"item_id", 1}, {"date", "2026-03-02"}, {"quantity", 3}, {"customer_id", 1}}}});
    // Gives the rows distinct times that rise with their ids ('2026-03-02 01', '02', '03'), so
    // newest-first order does not hang on how fast the inserts ran.
    testing::run_sql(harness, "UPDATE sales SET created_at = '2026-03-02 0' || id");
    const auto ids = [](const json& rows) {
        std::vector<std::int64_t> list;
        for (const json& row : rows) list.push_back(row["id"]);
        return list;
    };
    EXPECT_EQ(ids(harness.ok("sales_get_by_date", {{"date", "2026-03-02"}})),
              (std::vector<std::int64_t>{3, 2}));
    EXPECT_EQ(ids(harness.ok("sales_get_by_date_range",
                             {{"start", "2026-03-01"}, {"end", "2026-03-02"}})),
              (std::vector<std::int64_t>{3, 2, 1}));
    // A range whose start lies after its end answers an empty list, not an error.
    EXPECT_EQ(
        harness.ok("sales_get_by_date_range", {{"start", "2026-03-02"}, {"end", "2026-03-01"}}),
        json::array());
    const json detail = harness.ok("sales_get_by_id", {{"id", 3}});
    EXPECT_EQ(detail["customer_name"], "Sara");
    EXPECT_EQ(detail["cost_price"], 0.0);
    EXPECT_EQ(detail["item_name"], "Bread");
    // The detail keeps its record's field order.
    const std::string text = harness.call("sales_get_by_id", {{"id", 3}}).text;
    // Compared on the raw text because cost_price sorts before unit_type alphabetically: the check
    // fails if the keys come out sorted.
    EXPECT_LT(text.find("\"unit_type\""), text.find("\"cost_price\""));
    EXPECT_LT(text.find("\"cost_price\""), text.find("\"customer_name\""));
    // An unknown id is a successful call that answers null.
    EXPECT_EQ(harness.ok("sales_get_by_id", {{"id", 9}}), nullptr);
    EXPECT_EQ(harness.ok("sales_get_last_id"), 3);
    harness.ok("sales_delete", {{"id", 3}});
    // The last id follows the rows that remain, not a running counter, and falls to 0 once the
    // table is empty.
    EXPECT_EQ(harness.ok("sales_get_last_id"), 2);
    testing::run_sql(harness, "DELETE FROM sales");
    EXPECT_EQ(harness.ok("sales_get_last_id"), 0);
}

TEST(SaleQueries, ProfitOfADay) {
    AppHarness harness;
    const auto a = testing::add_stocked_item(harness, "A", 30, 50, 10);
    const auto b = testing::add_stocked_item(harness, "B", 12, 20, 10);
    // Two of A bring 100 and cost 60; the one B sold next adds 20 and 12. That makes the 120, 72
    // and 48 expected for the sale day.
    testing::place_order(harness, {testing::order_line(a, 2, 50)});
    harness.ok("sales_create",
               {{"entry", {{"item_id", b}, {"date", "2026-03-01"}, {"quantity", 1}}}});
    testing::run_sql(
        harness,
        "INSERT INTO returns (order_id, return_date, total_amount) VALUES (1, '2026-03-05', 50)");
    testing::run_sql(harness,
                     "INSERT INTO return_items (return_id, item_id, item_name, quantity, "
                     "unit_price, total_amount) "
                     "VALUES (1, ?1, 'A', 1, 50, 50)",
                     {a});
    // The sale day keeps what it sold; the return lowers its own day, at the cost of the sale.
    const json sale_day = {{"total_revenue", 120.0}, {"total_cost", 72.0}, {"profit", 48.0}};
    EXPECT_EQ(harness.ok("sales_get_profit", {{"date", "2026-03-01"}}), sale_day);
    // One returned A takes back 50 of revenue and 30 of cost, so the profit is -50 + 30 = -20.
    EXPECT_EQ(harness.call("sales_get_profit", {{"date", "2026-03-05"}}).text,
              R"({"profit":-20.0,"total_cost":-30.0,"total_revenue":-50.0})");
    // A cost price edited later leaves the days sold before as they were.
    testing::run_sql(harness, "UPDATE items SET cost_price = 60 WHERE id = ?1", {a});
    // Costing at the edited price would give 2 x 60 + 12 = 132 here instead of 72.
    EXPECT_EQ(harness.ok("sales_get_profit", {{"date", "2026-03-01"}}), sale_day);
    EXPECT_EQ(harness.ok("sales_get_profit", {{"date", "2026-03-05"}})["total_cost"], -30.0);
}

}  // namespace
}  // namespace tillora
