/*
 * Checks the commands that read orders: by date and range, by id with or without lines and taxes,
 * by checkout key, and as figures for a day. The tests share a fixture of four orders with three
 * lines each, so sale ids run 1 to 3 for the first order, 4 to 6 for the second, and so on. Most
 * tests only read these rows, while a few first adjust them with SQL to reach states such as a
 * returned order.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::ids_of;
using testing::order_line;

// Orders 1 to 4 on three dates; created_at set apart so that the newest-first order shows.
class OrderQueries : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 100);
        testing::run_sql(harness,
                         "INSERT INTO customers (name, phone) VALUES ('Sara', '03001234567')");
        // Each order gets this discounted line twice with a plain line between them, so its
        // discount count is 2 while its line count is 3.
        json discounted = order_line(bread, 1, 2);
        discounted["itemDiscount"] = 5;
        const char* dates[] = {"2026-03-01", "2026-03-02", "2026-03-02", "2026-03-03"};
        for (int i = 0; i < 4; ++i) {
            json fields = {{"date", dates[i]}};
            // Only the second order has a customer, which lets the summaries show both a filled
            // and an empty customer.
            if (i == 1) fields["customer_id"] = 1;
            testing::place_order(harness, {discounted, order_line(bread, 1, 2), discounted},
                                 fields);
            // Orders placed within a moment could share a timestamp, so each gets its own minute,
            // from 10:00 for order 1 to 10:03 for order 4.
            testing::run_sql(harness, "UPDATE orders SET created_at = ?1 WHERE id = ?2",
                             {std::string("2026-03-01 10:0") + std::to_string(i), i + 1});
        }
        // Sale 3 is the last line of order 1 and was a discounted one, so the NULL lowers that
        // order's count from 2 to 1.
        testing::run_sql(harness, "UPDATE sales SET item_discount = NULL WHERE id = 3");
    }

    AppHarness harness;
};

TEST_F(OrderQueries, DatesAndRanges) {
    struct Case {
        const char* command;
        json args;
        std::vector<std::int64_t> ids;
    };
    // Both ends of a range are included, and orders of one date come newest first, 3 before 2.
    // Dates are matched as written: "2026-3-2" finds nothing, and like a reversed range it gives
    // an empty list instead of an error.
    const Case cases[] = {
        {"orders_get_by_date", {{"date", "2026-03-02"}}, {3, 2}},
        {"orders_get_by_date", {{"date", "2026-3-2"}}, {}},
        {"orders_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026-03-02"}}, {3, 2, 1}},
        {"orders_get_by_date_range",
         {{"start", "2026-03-01"}, {"end", "2026-03-03"}},
         {4, 3, 2, 1}},
        {"orders_get_by_date_range", {{"start", "2026-03-03"}, {"end", "2026-03-01"}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids_of(harness.ok(c.command, c.args)), c.ids) << c.command << c.args;
}

TEST_F(OrderQueries, SummaryRowsCarryCustomerAndDiscountCount) {
    const json rows =
        harness.ok("orders_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026-03-02"}});
    // The rows are orders 3, 2 and 1 in that order, so index 2 below is order 1. The assert keeps
    // the indexing within the array.
    ASSERT_EQ(rows.size(), 3u);
    // Order 1 lost one discount to a NULL line.
    EXPECT_EQ(rows[2]["item_discounts_count"], 1);
    EXPECT_EQ(rows[2]["customer_name"], nullptr);
    EXPECT_EQ(rows[2]["customer_phone"], nullptr);
    EXPECT_EQ(rows[1]["customer_name"], "Sara");
    EXPECT_EQ(rows[1]["customer_phone"], "03001234567");
    EXPECT_EQ(rows[0]["item_discounts_count"], 2);
    EXPECT_EQ(rows[0]["status"], "completed");
}

TEST_F(OrderQueries, OneOrderWithItsLinesAndTaxes) {
    // The tax named B goes in before A, so the expected ids 1 and 2 show that taxes come back in
    // the order they were stored and not by name.
    testing::run_sql(harness,
                     "INSERT INTO order_taxes (order_id, tax_name, tax_rate, tax_amount) VALUES "
                     "(2, 'B', 1, 0.1)");
    testing::run_sql(harness,
                     "INSERT INTO order_taxes (order_id, tax_name, tax_rate, tax_amount) VALUES "
                     "(2, 'A', 2, 0.2)");
    const json order = harness.ok("orders_get_with_items", {{"id", 2}});
    EXPECT_EQ(ids_of(order["items"]), (std::vector<std::int64_t>{4, 5, 6}));
    EXPECT_EQ(order["items"][0]["item_name"], "Bread");
    EXPECT_EQ(order["items"][0]["cost_price"], 0.0);
    EXPECT_EQ(ids_of(order["taxes"]), (std::vector<std::int64_t>{1, 2}));
    // The plain lookup must give the same fields as the full one apart from the two lists, so the
    // expected value is built by removing them.
    json without_lists = order;
    without_lists.erase("items");
    without_lists.erase("taxes");
    EXPECT_EQ(harness.ok("orders_get_by_id", {{"id", 2}}), without_lists);
    EXPECT_EQ(ids_of(harness.ok("orders_get_items", {{"id", 2}})),
              (std::vector<std::int64_t>{4, 5, 6}));
    EXPECT_EQ(harness.ok("orders_get_with_items", {{"id", 1}})["taxes"], json::array());
    for (const char* command : {"orders_get_by_id", "orders_get_with_items"}) {
        // An unknown order is answered with null, not an error, while the command that lists lines
        // answers an empty array.
        EXPECT_EQ(harness.ok(command, {{"id", 9}}), nullptr) << command;
    }
    EXPECT_EQ(harness.ok("orders_get_items", {{"id", 9}}), json::array());
}

TEST_F(OrderQueries, TheOrderStoredUnderACheckoutKey) {
    const auto jam = testing::add_stocked_item(harness, "Jam", 0, 2, 10);
    const std::int64_t stored =
        testing::place_order(harness, {order_line(jam, 1, 2)}, {{"order_key", "till 1/a"}});
    struct Case {
        std::string key;
        json answer;          // when found or not
        const char* refusal;  // "" when answered
    };
    // A key may hold spaces and slashes and is compared exactly, so a trailing space makes it a
    // different key. A length of 128 is accepted and merely not found; 129 and the empty key are
    // refused.
    const Case cases[] = {
        {"till 1/a", {{"order_id", stored}}, ""},
        {"till 1/b", nullptr, ""},
        {"till 1/a ", nullptr, ""},
        {std::string(128, 'k'), nullptr, ""},
        {"", nullptr, "Invalid order key"},
        {std::string(129, 'k'), nullptr, "Invalid order key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (*c.refusal) {
            EXPECT_EQ(harness.error("orders_get_by_key", {{"key", c.key}}), c.refusal);
        } else {
            EXPECT_EQ(harness.ok("orders_get_by_key", {{"key", c.key}}), c.answer);
        }
    }
}

TEST_F(OrderQueries, DayFigures) {
    // The revenue is the day's net sales: what the orders sold after their discounts, without tax.
    testing::run_sql(harness,
                     "UPDATE orders SET subtotal = 110, discount_amount = 10, tax_amount = 17, "
                     "total_amount = 117, item_count = 3 WHERE id = 2");
    testing::run_sql(harness,
                     "UPDATE orders SET subtotal = 50.5, discount_amount = 0, tax_amount = 0, "
                     "total_amount = 50.5, item_count = 1, status = 'returned' WHERE id = 3");
    // Order 2 brings 110 - 10 = 100 and order 3 brings 50.5, so the revenue is 150.5, where adding
    // up total_amount would give 167.5. Order 3 counts although its status is "returned".
    // Comparing the raw text also fixes the order of the keys and how numbers are written, such as
    // 0.0 for a day without sales.
    EXPECT_EQ(harness.call("orders_get_stats", {{"date", "2026-03-02"}}).text,
              R"({"order_count":2,"total_items":4,"total_revenue":150.5})");
    EXPECT_EQ(harness.call("orders_get_stats", {{"date", "2026-04-01"}}).text,
              R"({"order_count":0,"total_items":0,"total_revenue":0.0})");
}

}  // namespace
}  // namespace tillora
