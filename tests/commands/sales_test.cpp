/*
 * Exercises creating, updating and deleting single sales, and checks that the sale, the item's
 * stock and the cash book change together. Most tests walk a table of cases and build a new
 * harness for each, so ids start at 1 again and no case sees another's rows. Refused calls are
 * checked by dumping the whole database before and after, which catches a partial write in any
 * table. Accepted calls are checked through the stored stock and the cash rows, written as
 * date|direction|category|amount|description.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;

// Overlays the given fields on a valid sale of 2 of item 1, so a case names just what it changes.
// A call written as sale({}) passes null rather than an empty object, and update() throws on a
// non-object, hence the guard.
json sale(json fields) {
    json entry = {{"item_id", 1}, {"date", "2026-03-01"}, {"quantity", 2}};
    if (fields.is_object()) entry.update(fields);
    return entry;
}

// Each case runs on Bread (price 4, stock 2.5, unit kg) and Tea (no stock row).
TEST(SalesCreate, RefusalsChangeNothing) {
    struct Case {
        json entry;
        const char* error;
    };
    // Apart from the empty entry, each case spoils one field of a valid sale, so the message can
    // be traced to that field. The empty entry lacks everything and shows that the item is checked
    // first. An item id must be a JSON integer: 1.0 is refused although it equals 1. The last two
    // cases pass the field checks and fail on stock: 3 is more than 2.5, and Tea has none for the
    // default quantity of 2.
    const Case cases[] = {
        {json::object(), "Item is required"},
        {sale({{"item_id", "1"}}), "Item is required"},
        {sale({{"item_id", 1.0}}), "Item is required"},
        {sale({{"date", nullptr}}), "Date is required"},
        {sale({{"date", "20240115"}}), "Date must be a real date written YYYY-MM-DD"},
        {sale({{"date", "2026-13-01"}}), "Date must be a real date written YYYY-MM-DD"},
        {sale({{"quantity", 0}}), "Quantity must be a valid positive number"},
        {sale({{"quantity", -1}}), "Quantity must be a valid positive number"},
        {sale({{"quantity", "2"}}), "Quantity must be a valid positive number"},
        {sale({{"quantity", "abc"}}), "Quantity must be a valid positive number"},
        {sale({{"selling_price", -4}}), "Invalid price"},
        {sale({{"payment_method", "bitcoin"}}), "Payment method must be cash, online or credit"},
        {sale({{"payment_method", "Cash"}}), "Payment method must be cash, online or credit"},
        {sale({{"payment_method", ""}}), "Payment method must be cash, online or credit"},
        {sale({{"item_id", 9}}), "Item not found"},
        {sale({{"quantity", 3}}), "Insufficient stock. Available: 2.5 kg"},
        {sale({{"item_id", 2}}), "Insufficient stock. Available: 0 piece"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 4, 2.5);
        // Bread gets its own unit while Tea keeps the default, so the two stock messages prove the
        // unit is read from the item.
        testing::run_sql(harness, "UPDATE items SET unit_type = 'kg' WHERE id = ?1", {bread});
        testing::add_item(harness, "Tea");
        // With the row gone, a missing stock row has to count as 0 available.
        testing::run_sql(harness, "DELETE FROM stock WHERE item_id = 2");
        // Taken after all the setup, so any difference later comes from the refused call alone.
        const auto before = testing::full_dump(harness.pool());
        EXPECT_EQ(harness.error("sales_create", {{"entry", c.entry}}), c.error) << c.entry;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.entry;
    }
}

TEST(SalesCreate, StoresTheSaleTakesStockAndBooksPaidMethods) {
    struct Case {
        json fields;
        double total;
        const char* cash_row;  // "" when none
    };
    // Cases without a selling price use the item's price of 4. Totals are compared exactly, so
    // rounding matters: 3 x 0.1 in doubles is slightly above 0.3 and must be stored as 0.3, and
    // 0.3334 x 4 = 1.3336 becomes 1.33. The description shows the quantity to three decimals at
    // most, without trailing zeros. Selling 5 takes the whole stock and is still allowed. Online
    // sales are booked like cash, credit sales are not.
    const Case cases[] = {
        {{{"quantity", 3}, {"selling_price", 0.1}}, 0.3, "2026-03-01|IN|Sales|0.3|Sale: Bread x 3"},
        // 1.125 x 287.17 is 323.06625: stored and booked at the cent.
        {{{"quantity", 1.125}, {"selling_price", 287.17}},
         323.07,
         "2026-03-01|IN|Sales|323.07|Sale: Bread x 1.125"},
        {{{"quantity", 0.3334}}, 1.33, "2026-03-01|IN|Sales|1.33|Sale: Bread x 0.333"},
        {{{"quantity", 1.5}}, 6, "2026-03-01|IN|Sales|6|Sale: Bread x 1.5"},
        {{{"quantity", 5}, {"payment_method", "online"}},
         20,
         "2026-03-01|IN|Sales|20|Sale: Bread x 5"},
        {{{"quantity", 5}, {"payment_method", "credit"}}, 20, ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 4, 5);
        const json created = harness.ok("sales_create", {{"entry", sale(c.fields)}});
        EXPECT_EQ(created["item_name"], "Bread") << c.fields;
        EXPECT_EQ(created["total_amount"], c.total) << c.fields;
        EXPECT_EQ(created["customer_id"], nullptr) << c.fields;
        // Subtracts the quantity the command answered, so the reply and the stock movement have to
        // agree.
        EXPECT_EQ(testing::stored_stock(harness, bread), 5 - created["quantity"].get<double>())
            << c.fields;
        const auto rows = testing::cash_rows(harness);
        // An empty string starts with its terminator, which reads as false and selects the empty
        // list.
        EXPECT_EQ(rows,
                  *c.cash_row ? std::vector<std::string>{c.cash_row} : std::vector<std::string>{})
            << c.fields;
    }
}

TEST(SalesDelete, RestoresStockAndRemovesOneMatchingRow) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 4, 10);
    // Two identical sales leave two identical cash rows, so the delete below must remove one of
    // them and not both.
    harness.ok("sales_create", {{"entry", sale({})}});
    harness.ok("sales_create", {{"entry", sale({})}});
    EXPECT_EQ(harness.ok("sales_delete", {{"id", 1}}), json({{"success", true}}));
    // 10 less two sales of 2 is 6, and the deleted sale gives its 2 back.
    EXPECT_EQ(testing::stored_stock(harness, bread), 8.0);
    EXPECT_EQ(testing::cash_rows(harness),
              (std::vector<std::string>{"2026-03-01|IN|Sales|8|Sale: Bread x 2"}));
    // A renamed item no longer finds its row: the row stays, the sale goes.
    testing::run_sql(harness, "UPDATE items SET name = 'Loaf'");
    harness.ok("sales_delete", {{"id", 2}});
    EXPECT_EQ(testing::cash_rows(harness).size(), 1u);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM sales"), 0);
}

TEST(SalesDeleteAndUpdate, RefuseUnknownEntriesAndOrderLines) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 4, 10);
    // The order's line is stored as sale 1, which the calls below try to change directly.
    testing::place_order(harness, {testing::order_line(bread, 1, 4)});
    const auto before = testing::full_dump(harness.pool());
    // The update carries an empty entry, so its refusal comes from the sale belonging to an order
    // and not from a bad field.
    const std::pair<const char*, json> calls[] = {
        {"sales_delete", {{"id", 1}}},
        {"sales_update", {{"id", 1}, {"entry", json::object()}}},
    };
    for (const auto& [command, args] : calls) {
        EXPECT_EQ(harness.error(command, args), "This sale belongs to order #1") << command;
        json unknown = args;
        unknown["id"] = 5;
        EXPECT_EQ(harness.error(command, unknown), "Sale entry not found") << command;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << command;
    }
}

// A date made only of digits would be stored as a number and drop out of every date range.
TEST(SalesUpdate, RefusesADateThatIsNotACalendarDay) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 4, 10);
    harness.ok("sales_create", {{"entry", sale({{"item_id", bread}})}});
    const auto before = testing::full_dump(harness.pool());
    // The last date has the right shape but does not exist, since 2026 is not a leap year. An
    // empty date is refused too, not taken as "keep the old one".
    for (const char* date : {"20240115", "", "2026-02-29"}) {
        EXPECT_EQ(harness.error("sales_update", {{"id", 1}, {"entry", {{"date", date}}}}),
                  "Date must be a real date written YYYY-MM-DD")
            << date;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << date;
    }
}

// Each case starts from a sale of 2 Bread at 4 paid `from`, with Bread stock 8 and Milk (price 3)
// stock 5.
TEST(SalesUpdate, MovesStockAndKeepsTheCashBookInStep) {
    struct Case {
        const char* label;
        const char* from;
        json entry;
        const char* error;  // "" when accepted
        double bread_stock, milk_stock;
        std::vector<std::string> cash;
    };
    // The old sale's quantity counts as available again: with 8 left and 2 sold, 10 Bread is
    // accepted and 10.5 is refused with 10 reported. Moving to Milk returns 2 Bread (8 to 10),
    // takes 1 Milk (5 to 4) and uses Milk's price of 3. An entry without a payment method ends up
    // as cash even when the sale was on credit, so that case gains a cash row. Changing to credit
    // removes the row.
    const Case cases[] = {
        {"empty entry, cash",
         "cash",
         json::object(),
         "",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"empty entry, credit",
         "credit",
         json::object(),
         "",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"more of the same",
         "cash",
         {{"quantity", 10}, {"selling_price", 1}},
         "",
         0,
         5,
         {"2026-03-01|IN|Sales|10|Sale: Bread x 10"}},
        {"above stock",
         "cash",
         {{"quantity", 10.5}},
         "Insufficient stock. Available: 10 piece",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"other item, new date",
         "online",
         {{"item_id", 2}, {"quantity", 1}, {"date", "2026-03-02"}, {"payment_method", "online"}},
         "",
         10,
         4,
         {"2026-03-02|IN|Sales|3|Sale: Milk x 1"}},
        {"to credit", "cash", {{"payment_method", "credit"}}, "", 8, 5, {}},
        {"unknown item",
         "cash",
         {{"item_id", 9}},
         "Item not found",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"negative quantity",
         "cash",
         {{"quantity", -1}},
         "Quantity must be a valid positive number",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"zero quantity",
         "cash",
         {{"quantity", 0}},
         "Quantity must be a valid positive number",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"quantity not a number",
         "cash",
         {{"quantity", "abc"}},
         "Quantity must be a valid positive number",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"unknown payment method",
         "cash",
         {{"payment_method", "bitcoin"}},
         "Payment method must be cash, online or credit",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
        {"negative price",
         "cash",
         {{"selling_price", -1}},
         "Invalid price",
         8,
         5,
         {"2026-03-01|IN|Sales|8|Sale: Bread x 2"}},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 4, 10);
        // Must be added second: the cases refer to Milk as item 2.
        const auto milk = testing::add_stocked_item(harness, "Milk", 0, 3, 5);
        harness.ok("sales_create", {{"entry", sale({{"payment_method", c.from}})}});
        const auto before = testing::full_dump(harness.pool());
        // Uses call() because the table mixes accepted and refused updates; the text then holds
        // either the answer or the error message.
        const CommandResult result = harness.call("sales_update", {{"id", 1}, {"entry", c.entry}});
        if (*c.error) {
            EXPECT_EQ(result.text, c.error) << c.label;
            EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
        } else {
            EXPECT_TRUE(result.ok) << c.label << ": " << result.text;
        }
        // Checked for both outcomes, so a refused update must also leave the 8, the 5 and the
        // original cash row in place.
        EXPECT_EQ(testing::stored_stock(harness, bread), c.bread_stock) << c.label;
        EXPECT_EQ(testing::stored_stock(harness, milk), c.milk_stock) << c.label;
        EXPECT_EQ(testing::cash_rows(harness), c.cash) << c.label;
    }
}

TEST(SalesUpdate, AnswersTheWrittenValues) {
    AppHarness harness;
    testing::add_stocked_item(harness, "Bread", 0, 4, 10);
    harness.ok("sales_create", {{"entry", sale({{"notes", "n"}, {"customer_id", 3}})}});
    // Fields left out are not all treated alike: date and item stay as they were, while notes and
    // customer are cleared to null. The total is worked out again as 3 x 4 = 12. The whole object
    // is compared, so an added or missing field fails the test.
    EXPECT_EQ(harness.ok("sales_update", {{"id", 1}, {"entry", {{"quantity", 3}}}}),
              json({{"customer_id", nullptr},
                    {"date", "2026-03-01"},
                    {"id", 1},
                    {"item_id", 1},
                    {"notes", nullptr},
                    {"payment_method", "cash"},
                    {"quantity", 3.0},
                    {"selling_price", 4.0},
                    {"total_amount", 12.0}}));
}

}  // namespace
}  // namespace tillora
