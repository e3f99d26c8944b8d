// Every figure a command stores is a finite number no further than a trillion from 0: beyond it
// a figure is refused, so no total read later (the cash balance, the profit) overflows to
// infinity and answers null.

#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

constexpr double k_largest_double = 1.7976931348623157e308;

json sale(double quantity, double price) {
    return {
        {"item_id", 1}, {"date", "2026-03-01"}, {"quantity", quantity}, {"selling_price", price}};
}

json cash_entry(double amount) {
    return {{"date", "2026-03-01"}, {"type", "IN"}, {"amount", amount}};
}

// Bread (id 1, price 2), one single sale of it and one order of it paid in cash (order 1), and a
// credit order of it (order 2); then a stock of ten short of the bound.
void add_shop(AppHarness& harness) {
    testing::add_stocked_item(harness, "Bread", 0, 2, 100);
    harness.ok("sales_create", {{"entry", sale(1, 2)}});
    testing::place_order(harness, {order_line(1, 1, 2)});
    testing::place_order(harness, {order_line(1, 1, 2)}, {{"payment_method", "credit"}});
    testing::run_sql(harness, "UPDATE stock SET current_quantity = 1e12 - 10");
}

// Each case runs on the shop above; a refusal writes nothing, and the cash book still sums to
// finite figures.
TEST(StoredAmounts, FiguresBeyondTheBoundAreRefusedAndTheCashBookStillAddsUp) {
    struct Case {
        const char* command;
        json args;
        const char* error;  // "" when accepted
    };
    const Case cases[] = {
        {"sales_create", {{"entry", sale(2, 1e308)}}, "Amount is too large"},
        {"sales_create", {{"entry", sale(1, 1.5e12)}}, "Amount is too large"},
        {"sales_create", {{"entry", sale(1e12 - 10, 2)}}, "Amount is too large"},
        {"sales_update", {{"id", 1}, {"entry", sale(2, 1e308)}}, "Amount is too large"},
        {"orders_create",
         {{"orderData", {{"date", "2026-03-01"}, {"items", {order_line(1, 2, 1e308)}}}}},
         "Amount is too large"},
        {"orders_create",
         {{"orderData", {{"date", "2026-03-01"}, {"items", {order_line(1, 100, 1e12)}}}}},
         "Amount is too large"},
        {"returns_create",
         {{"orderData",
           {{"order_id", 1},
            {"return_type", "full"},
            {"items",
             {{{"item_id", 1}, {"item_name", "Bread"}, {"quantity", 1}, {"unit_price", 1e13}}}}}}},
         "Cannot refund Bread at 10000000000000 per unit. Paid per unit: 2"},
        {"cash_create", {{"entry", cash_entry(k_largest_double)}}, "Amount is too large"},
        {"cash_create", {{"entry", cash_entry(1e12 + 0.01)}}, "Amount is too large"},
        {"cash_update",
         {{"id", 1}, {"entry", cash_entry(k_largest_double)}},
         "Amount is too large"},
        {"items_create",
         {{"item", {{"name", "Cake"}, {"category", "General"}, {"selling_price", 1e13}}}},
         "Amount is too large"},
        {"items_update",
         {{"id", 1}, {"item", {{"name", "Bread"}, {"category", "General"}, {"cost_price", 1e13}}}},
         "Amount is too large"},
        {"inventory_adjust_stock", {{"itemId", 1}, {"quantity", 11}}, "Quantity is too large"},
        {"production_create",
         {{"entry", {{"item_id", 1}, {"date", "2026-03-01"}, {"quantity", 2e12}}}},
         "Quantity is too large"},
        {"credit_pay_partial",
         {{"orderId", 2}, {"amount", k_largest_double}},
         "Payment amount cannot exceed credit amount"},
        {"cash_create", {{"entry", cash_entry(1e12)}}, ""},
        {"sales_create", {{"entry", sale(1, 1e12)}}, ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        add_shop(harness);
        const std::string label = std::string(c.command) + " " + c.args.dump();
        const json balance = harness.ok("cash_get_balance");
        const auto before = testing::full_dump(harness.pool());
        const CommandResult result = harness.call(c.command, c.args);
        const json after = harness.ok("cash_get_balance");
        ASSERT_TRUE(after["balance"].is_number_float()) << label << ": " << after.dump();
        if (*c.error) {
            EXPECT_EQ(result.text, c.error) << label;
            EXPECT_EQ(testing::full_dump(harness.pool()), before) << label;
            EXPECT_EQ(after, balance) << label;
            continue;
        }
        EXPECT_TRUE(result.ok) << label << ": " << result.text;
        EXPECT_EQ(after["total_in"], balance["total_in"].get<double>() + 1e12) << label;
    }
}

}  // namespace
}  // namespace tillora
