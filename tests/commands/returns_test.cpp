/*
 * Drives the return commands through an application harness: each test stocks items, places an
 * order, returns part or all of it, and then compares the answer with the orders, returns, stock
 * and cash tables. Most tests are tables of cases, each with a fresh harness, so ids start again
 * at 1 and can be written as literals. Refusals are checked by comparing a full dump of the
 * database before and after the call. The arithmetic cases pin the rounding to the cent, since the
 * returns of an order may never refund more than it took. The last test checks which return
 * commands a client terminal passes on to its server.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/fake_http_server.h"
#include "support/forwarding_cases.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"
#include "util/local_date.h"
#include "util/number_text.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

// Builds a line in the form the return commands read. The unit price is what the caller wants
// refunded per unit before tax; the command checks it against what was paid.
json return_line(std::int64_t item_id, const char* name, double quantity, double unit_price) {
    return {{"item_id", item_id},
            {"item_name", name},
            {"quantity", quantity},
            {"unit_price", unit_price}};
}

// Taking the lines as a vector makes `items` a JSON array for no lines and for one line as well.
// The type is only what the caller claims and is not worked out from the lines.
json return_of(std::int64_t order_id, std::vector<json> lines, const char* type = "partial") {
    return {{"order_id", order_id}, {"return_type", type}, {"items", lines}};
}

TEST(ReturnsCreate, RefundExamples) {
    struct Case {
        double quantity;
        double price;
        double rate;
        const char* payment;
        json answer;
        const char* cash_row;  // "" for none; the date is today's
    };
    // Tax is worked out on the rounded goods. The first case is 3 x 33.333 = 99.999, which becomes
    // 100.00, plus 16 % = 116.00. The second is 2 x 54 = 108, plus 17 % = 18.36, together 126.36.
    // The unpaid credit order pays nothing back in cash, while the cash order does.
    const Case cases[] = {
        {3,
         33.333,
         16,
         "credit",
         {{"id", 1},
          {"taxes", {{{"tax_name", "GST"}, {"tax_rate", 16.0}, {"tax_amount", 16.0}}}},
          {"total_amount", 116.0}},
         ""},
        {2,
         54,
         17,
         "cash",
         {{"id", 1},
          {"taxes", {{{"tax_name", "GST"}, {"tax_rate", 17.0}, {"tax_amount", 18.36}}}},
          {"total_amount", 126.36}},
         "|OUT|Sales Return|126.36|Refund for Order #1 (Full return incl. GST 17%)"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto item = testing::add_stocked_item(harness, "Bread", 0, c.price, 10);
        const auto order = testing::place_order(
            harness, {order_line(item, c.quantity, c.price)},
            {{"payment_method", c.payment}, {"taxes", {{{"name", "GST"}, {"rate", c.rate}}}}});
        // Placing an order can write cash rows of its own. They are noted here and cut from the
        // front of the later list, so that only rows added by the return are compared.
        const auto cash_before = testing::cash_rows(harness);
        const json created = harness.ok(
            "returns_create",
            {{"orderData",
              return_of(order, {return_line(item, "Bread", c.quantity, c.price)}, "full")}});
        EXPECT_EQ(created, c.answer) << c.payment;
        auto cash_after = testing::cash_rows(harness);
        cash_after.erase(cash_after.begin(),
                         cash_after.begin() + static_cast<long>(cash_before.size()));
        // Reading the first character of the text is a test for "": it is the terminating zero
        // there, which counts as false and selects the empty list.
        EXPECT_EQ(cash_after, *c.cash_row
                                  ? std::vector<std::string>{local_date_today() + c.cash_row}
                                  : std::vector<std::string>{})
            << c.payment;
        // The item started at 10 and the order took some of it, so 10 again means that the return
        // put back exactly what was sold.
        EXPECT_EQ(testing::stored_stock(harness, item), 10.0) << c.payment;
        EXPECT_EQ(testing::rows_of(harness.pool(), "SELECT status FROM orders"),
                  std::vector<std::string>{"t:returned"});
        // The quantity 3 occurs only in the first case and serves to tell the two apart. The total
        // is expected as a real number in its shortest form, so 116.00 reads r:116.
        EXPECT_EQ(testing::rows_of(
                      harness.pool(),
                      "SELECT order_id, return_date, return_type, total_amount FROM returns"),
                  std::vector<std::string>{"i:1 | t:" + local_date_today() + " | t:full | " +
                                           (c.quantity == 3 ? "r:116" : "r:126.36")});
    }
}

// Each case runs on an order of Bread x3 and Milk x1 (cash, no taxes) from which one Bread has
// already been returned; a refusal leaves every table as it was.
TEST(ReturnsCreate, RefusesWhatTheOrderDoesNotHoldAndChangesNothing) {
    struct Case {
        const char* label;
        // Held as plain JSON and not built from lines, so that a case can also send something that
        // is no object or lacks a field.
        json order_data;
        const char* error;
    };
    // The literal ids in the cases rely on the order in which the items are added below: Bread is
    // 1, Milk 2 and Cake 3.
    const json milk = return_line(2, "Milk", 1, 3);
    // Of three Breads sold one is back, so 2 can still be returned. Lines of the same product
    // count together: 1 and then 1.5 is refused, since the first line leaves only 1. Prices are
    // compared to the cent, so 2.01 against 2 is already too much.
    const Case cases[] = {
        {"no items", return_of(1, {}), "Return must have at least one item"},
        {"unknown order", return_of(9, {milk}), "Order not found"},
        {"not an object", "return",
         "invalid type: string \"return\", expected struct CreateReturnInput"},
        {"missing items", {{"order_id", 1}, {"return_type", "full"}}, "missing field `items`"},
        {"zero quantity", return_of(1, {return_line(2, "Milk", 0, 3)}), "Invalid quantity"},
        {"negative quantity", return_of(1, {return_line(2, "Milk", -1, 3)}), "Invalid quantity"},
        {"below a thousandth", return_of(1, {return_line(2, "Milk", 0.0004, 3)}),
         "Invalid quantity"},
        {"negative price", return_of(1, {return_line(2, "Milk", 1, -3)}), "Invalid price"},
        {"product of another order", return_of(1, {return_line(3, "Cake", 1, 5)}),
         "Cake is not part of Order #1"},
        {"more than sold", return_of(1, {return_line(2, "Milk", 1.5, 3)}),
         "Cannot return 1.5 of Milk. Returnable: 1"},
        {"more than is left after the earlier return",
         return_of(1, {return_line(1, "Bread", 2.5, 2)}),
         "Cannot return 2.5 of Bread. Returnable: 2"},
        {"two lines of one product",
         return_of(1, {return_line(1, "Bread", 1, 2), milk, return_line(1, "Bread", 1.5, 2)}),
         "Cannot return 1.5 of Bread. Returnable: 1"},
        {"a unit price far above what was paid", return_of(1, {return_line(2, "Milk", 1, 1000000)}),
         "Cannot refund Milk at 1000000 per unit. Paid per unit: 3"},
        {"a unit price a cent above what was paid",
         return_of(1, {milk, return_line(1, "Bread", 1, 2.01)}),
         "Cannot refund Bread at 2.01 per unit. Paid per unit: 2"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
        const auto milk_id = testing::add_stocked_item(harness, "Milk", 0, 3, 10);
        const auto cake = testing::add_stocked_item(harness, "Cake", 0, 5, 10);
        testing::place_order(harness, {order_line(bread, 3, 2), order_line(milk_id, 1, 3)});
        // Cake goes on an order of its own, so that it is a known, sold product that is still not
        // part of order 1.
        testing::place_order(harness, {order_line(cake, 1, 5)});
        harness.ok("returns_create",
                   {{"orderData", return_of(1, {return_line(bread, "Bread", 1, 2)})}});
        // Taken after the earlier return, so the comparison covers only what the refused call
        // might have changed.
        const auto before = testing::full_dump(harness.pool());
        EXPECT_EQ(harness.error("returns_create", {{"orderData", c.order_data}}), c.error)
            << c.label;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
    }
}

// Each case runs on an order (cash, GST 10%, 5% off the whole) of Bread x3 at 10 with 10% off its
// line, and Cake on two lines, x1 at 6 and x1 at 2, from which one Bread has already been returned
// at what it was paid. A refusal leaves every table as it was; what the return dialog sends, the
// price paid per unit after both discounts, is refunded.
TEST(ReturnsCreate, RefundsNoMoreThanWasPaid) {
    // Three Breads at 10 less 10 % make 27, or 9 each, and the 5 % off the order leaves 8.55. In
    // the same way the Cakes come to 5.70 and 1.90. These are unrounded prices per unit before
    // tax.
    const double bread_paid = 27.0 / 3 * (1 - 5.0 / 100);
    const double cake_high = 6.0 / 1 * (1 - 5.0 / 100);
    const double cake_low = 2.0 / 1 * (1 - 5.0 / 100);
    struct Case {
        const char* label;
        std::vector<json> lines;
        const char* error;  // "" when accepted
    };
    // Two limits are at work. The price per unit may not exceed the highest one paid for the
    // product, so 5.70 passes for Cake. The sum may not exceed what both Cake lines took, 5.70 +
    // 1.90 = 7.60, so two at 5.70 are refused. Sent as two lines, the first uses up 5.70 and
    // leaves 1.90 for the second.
    const Case cases[] = {
        {"Bread at its price before the discounts",
         {return_line(1, "Bread", 1, 10)},
         "Cannot refund Bread at 10 per unit. Paid per unit: 8.55"},
        {"Bread a cent above",
         {return_line(1, "Bread", 1, 8.56)},
         "Cannot refund Bread at 8.56 per unit. Paid per unit: 8.55"},
        {"both Cakes at the higher line's price",
         {return_line(2, "Cake", 2, cake_high)},
         "Cannot refund Cake for more than Order #1 took. Left to refund before tax: 7.6"},
        {"the higher Cake line twice",
         {return_line(2, "Cake", 1, cake_high), return_line(2, "Cake", 1, cake_high)},
         "Cannot refund Cake for more than Order #1 took. Left to refund before tax: 1.9"},
        {"the rest at what was paid",
         {return_line(1, "Bread", 2, bread_paid), return_line(2, "Cake", 1, cake_high),
          return_line(2, "Cake", 1, cake_low)},
         ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 10, 10);
        const auto cake = testing::add_stocked_item(harness, "Cake", 0, 6, 10);
        json discounted = order_line(bread, 3, 10);
        // The line helper is given no discount, so the percentage is added to its JSON afterwards.
        discounted["itemDiscount"] = 10;
        testing::place_order(
            harness, {discounted, order_line(cake, 1, 6), order_line(cake, 1, 2)},
            {{"discount_percent", 5}, {"taxes", {{{"name", "GST"}, {"rate", 10}}}}});
        harness.ok("returns_create",
                   {{"orderData", return_of(1, {return_line(bread, "Bread", 1, bread_paid)})}});
        const auto before = testing::full_dump(harness.pool());
        // Uses `call`, because a case may be accepted or refused. The text of the result is then
        // either the JSON answer or the error message.
        const CommandResult result =
            harness.call("returns_create", {{"orderData", return_of(1, c.lines)}});
        if (*c.error) {
            EXPECT_EQ(result.text, c.error) << c.label;
            EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
            continue;
        }
        // Stops here when the call failed, because the text would be an error message and parsing
        // it as JSON would throw.
        ASSERT_TRUE(result.ok) << c.label << ": " << result.text;
        // The goods are 2 x 8.55 + 5.70 + 1.90 = 24.70, and with 10 % tax 27.17.
        EXPECT_EQ(json::parse(result.text)["total_amount"], 27.17) << c.label;
        // With the last case everything is back, so both returns together have to equal the
        // order's total to the cent, however each was rounded.
        EXPECT_EQ(testing::value_of(harness.pool(), "SELECT SUM(total_amount) FROM returns"),
                  testing::value_of(harness.pool(), "SELECT total_amount FROM orders"))
            << c.label;
    }
}

// Orders whose own rounding differs from their lines' (worked line by line, the first would refund
// 94.23 of the 94.22 it took, the second 63.96 of 63.95). Each case returns its lines in turn,
// each at what a unit was paid; the dialog's preview of each return is what it then refunds, and
// together they refund exactly what the order took, goods and tax alike.
TEST(ReturnsCreate, TheRestOfAnOrderRefundsExactlyWhatItTook) {
    struct Case {
        const char* label;
        double quantity, price, discount;
        json taxes;
        std::vector<double> returned;  // the quantity of each return in turn
        std::vector<double> refunds;
    };
    const json gst16 = {{{"name", "GST"}, {"rate", 16}}};
    const json gst_and_levy = {{{"name", "GST"}, {"rate", 17}}, {{"name", "Levy"}, {"rate", 1.5}}};
    // The return that brings back the last unit refunds what is left of the order. Three at 33.333
    // with 16 % took 116.00; the first two thirds refund 33.33 + 5.33 = 38.66 each, so the last
    // gets 116.00 - 77.32 = 38.68. Likewise 63.95 - 21.32 leaves 42.63 after the partial return.
    const Case cases[] = {
        {"85.50 less 5 % with GST 16 %", 1, 85.5, 5, gst16, {1}, {94.22}},
        {"3 x 19.99 less 10 % with 17 % and 1.5 %", 3, 19.99, 10, gst_and_levy, {3}, {63.95}},
        {"the rest after a partial return", 3, 19.99, 10, gst_and_levy, {1, 2}, {21.32, 42.63}},
        {"a third at a time", 3, 33.333, 0, gst16, {1, 1, 1}, {38.66, 38.66, 38.68}},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto item = testing::add_stocked_item(harness, "Bread", 0, c.price, 10);
        testing::place_order(harness, {order_line(item, c.quantity, c.price)},
                             {{"discount_percent", c.discount}, {"taxes", c.taxes}});
        // The price per unit after the order's discount, left unrounded: 85.5 less 5 % is 81.225.
        // Rounding it here would hide the difference the test is about.
        const double unit = c.price * (1 - c.discount / 100);
        for (size_t i = 0; i < c.returned.size(); ++i) {
            // Only the last return of a case claims to be a full one. With a single return that is
            // the first one too.
            const json order_data = return_of(1, {return_line(item, "Bread", c.returned[i], unit)},
                                              i + 1 == c.returned.size() ? "full" : "partial");
            // The preview has to come first, because after the return those units are no longer
            // returnable. That the same data are then accepted shows that the preview used up
            // nothing.
            const json preview = harness.ok("returns_preview", {{"orderData", order_data}});
            const json created = harness.ok("returns_create", {{"orderData", order_data}});
            EXPECT_EQ(preview["total_amount"], c.refunds[i]) << c.label << " return " << i;
            EXPECT_EQ(created["total_amount"], c.refunds[i]) << c.label << " return " << i;
            EXPECT_EQ(preview["taxes"], created["taxes"]) << c.label << " return " << i;
            // The goods of the return are its lines'; its tax part is the rest of its total.
            EXPECT_EQ(testing::value_of(harness.pool(),
                                        "SELECT total_amount FROM return_items ORDER BY id DESC"),
                      "r:" + number_text(preview["goods"].get<double>()))
                << c.label;
        }
        // Both sides are compared as the text of the stored numbers, so a difference of a single
        // cent fails.
        EXPECT_EQ(testing::value_of(harness.pool(), "SELECT SUM(total_amount) FROM returns"),
                  testing::value_of(harness.pool(), "SELECT total_amount FROM orders"))
            << c.label;
        // Compares the goods before tax, so the totals cannot match by moving a cent from goods to
        // tax. The sum and the difference are rounded because adding and subtracting reals can
        // leave a tiny remainder.
        EXPECT_EQ(testing::value_of(harness.pool(),
                                    "SELECT ROUND(SUM(total_amount), 2) FROM return_items"),
                  testing::value_of(harness.pool(),
                                    "SELECT ROUND(subtotal - discount_amount, 2) FROM orders"))
            << c.label;
    }
}

// An order of Bread x2 at 50 with GST 17 % (117) from which a return outside the lines (an older
// release's, or a refund booked by hand) refunded `earlier`; a return of one Bread refunds 58.50,
// and the preview refuses what the return refuses.
TEST(ReturnsCreate, RefundsNoMoreThanTheOrderTookTaxIncluded) {
    struct Case {
        const char* label;
        double earlier;
        const char* error;  // "" when accepted
    };
    // One Bread is 50 plus 17 % = 58.50. With 58.50 already refunded exactly 58.50 of 117 is left
    // and the return passes; with 58.51 only 58.49 is left. In the last case 57 is left, which
    // covers the goods at 50 but not the goods with their tax.
    const Case cases[] = {
        {"exactly what is left", 58.5, ""},
        {"a cent over what is left", 58.51,
         "Cannot refund 58.5 on Order #1: it took 117 and 58.49 is left to refund"},
        {"the goods fit but not their tax", 60,
         "Cannot refund 58.5 on Order #1: it took 117 and 57 is left to refund"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 50, 10);
        testing::place_order(harness, {order_line(bread, 2, 50)},
                             {{"taxes", {{{"name", "GST"}, {"rate", 17}}}}});
        // Inserts a return without any return lines. The checks by product therefore still see two
        // returnable Breads, and only the limit on the order's total can refuse.
        testing::run_sql(harness,
                         "INSERT INTO returns (order_id, return_date, return_type, total_amount) "
                         "VALUES (1, '2026-01-01', 'partial', ?1)",
                         {c.earlier});
        const json order_data = return_of(1, {return_line(bread, "Bread", 1, 50)});
        const auto before = testing::full_dump(harness.pool());
        // Both commands are called before either result is checked. The dump compared below thus
        // covers the preview as well as the return.
        const CommandResult preview = harness.call("returns_preview", {{"orderData", order_data}});
        const CommandResult created = harness.call("returns_create", {{"orderData", order_data}});
        if (*c.error) {
            EXPECT_EQ(preview.text, c.error) << c.label;
            EXPECT_EQ(created.text, c.error) << c.label;
            EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
            continue;
        }
        ASSERT_TRUE(created.ok) << c.label << ": " << created.text;
        EXPECT_EQ(json::parse(preview.text)["total_amount"], 58.5) << c.label;
        EXPECT_EQ(json::parse(created.text)["total_amount"], 58.5) << c.label;
    }
}

TEST(ReturnsCreate, StatusTypeAndRefundRowFollowTheOrder) {
    struct Case {
        const char* type;
        const char* payment;
        const char* status;
        const char* cash_row;  // "" for none
    };
    // Each case returns the whole order, 2 x 2 = 4. The status still follows the type that was
    // sent, and only the exact spelling "full" counts: "FULL" is treated as partial. An online
    // order is refunded through a cash row just like a cash one, while the unpaid credit order
    // gets none.
    const Case cases[] = {
        {"partial", "online", "t:partial_return",
         "|OUT|Sales Return|4|Refund for Order #1 (Partial return)"},
        {"FULL", "cash", "t:partial_return",
         "|OUT|Sales Return|4|Refund for Order #1 (Partial return)"},
        {"full", "credit", "t:returned", ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
        testing::place_order(harness, {order_line(bread, 2, 2)}, {{"payment_method", c.payment}});
        // The return changes no column of the order but its status, so the last change stays.
        testing::run_sql(harness, "UPDATE orders SET updated_at = '2020-01-01 08:00:00'");
        // Sends an explicit null for the notes, which has to be stored as null and not as text.
        const json order_data = {{"order_id", 1},
                                 {"return_type", c.type},
                                 {"reason", "Stale"},
                                 {"notes", nullptr},
                                 {"items", {return_line(bread, "Bread", 2, 2)}}};
        EXPECT_EQ(harness.ok("returns_create", {{"orderData", order_data}})["total_amount"], 4.0)
            << c.type;
        // The total and the payment method must be those the order was placed with, since a return
        // is recorded beside the order and does not reduce its total.
        EXPECT_EQ(
            testing::rows_of(harness.pool(),
                             "SELECT status, total_amount, payment_method, updated_at FROM orders"),
            std::vector<std::string>{std::string(c.status) + " | r:4 | t:" + c.payment +
                                     " | t:2020-01-01 08:00:00"})
            << c.type;
        // The type is stored exactly as it was sent, so "FULL" keeps its capitals even though it
        // was handled as partial.
        EXPECT_EQ(
            testing::rows_of(harness.pool(), "SELECT return_type, reason, notes FROM returns"),
            std::vector<std::string>{std::string("t:") + c.type + " | t:Stale | null"});
        auto rows = testing::cash_rows(harness);
        // Drops the money that came in from the sale, so that only a refund row can remain.
        std::erase_if(rows,
                      [](const std::string& row) { return row.find("|IN|") != std::string::npos; });
        EXPECT_EQ(rows, *c.cash_row ? std::vector<std::string>{local_date_today() + c.cash_row}
                                    : std::vector<std::string>{})
            << c.type;
    }
}

// A credit order of 2 Bread at 30 and a Cake at 40 (100 in all) owes less by what comes back; only
// what was paid beyond the kept goods goes back in cash. What it owes is read where it is kept.
TEST(ReturnsCreate, ACreditOrderOwesLessByTheRefund) {
    struct Case {
        const char* label;
        double paid;           // part paid before the return
        double bread_back;     // at 30 each
        bool cake_back;        // at 40
        const char* owed;      // the order's amount_owed after the return
        double balance;        // what the customer owes after it
        const char* cash_row;  // the refund row, "" for none
    };
    // After the return the order owes the kept goods less what was paid, but not below zero, and
    // cash goes back only for what was paid beyond them. With one Bread back 70 is kept: 50 paid
    // leaves 20 owed, 69.99 leaves 0.01, and 70.01 owes nothing and pays 0.01 back. With
    // everything back nothing is kept, so the whole 50 is returned.
    const Case cases[] = {
        {"unpaid, one Bread", 0, 1, false, "r:70", 70, ""},
        {"unpaid, the Cake", 0, 0, true, "r:60", 60, ""},
        {"unpaid, everything", 0, 2, true, "r:0", 0, ""},
        {"half paid, one Bread", 50, 1, false, "r:20", 20, ""},
        {"half paid, everything", 50, 2, true, "r:0", 0,
         "|OUT|Sales Return|50|Refund for Order #1 (Full return)"},
        {"a cent short of the kept goods paid", 69.99, 1, false, "r:0.01", 0.01, ""},
        {"the kept goods paid", 70, 1, false, "r:0", 0, ""},
        {"a cent over the kept goods paid", 70.01, 1, false, "r:0", 0,
         "|OUT|Sales Return|0.01|Refund for Order #1 (Partial return)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AppHarness harness;
        // The first customer gets id 1, which the order and the balance query below use.
        testing::run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Asma', '0300')");
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 30, 10);
        const auto cake = testing::add_stocked_item(harness, "Cake", 0, 40, 10);
        const auto order =
            testing::place_order(harness, {order_line(bread, 2, 30), order_line(cake, 1, 40)},
                                 {{"customer_id", 1}, {"payment_method", "credit"}});
        // The unpaid cases make no payment at all, not one of zero.
        if (c.paid > 0) harness.ok("credit_pay_partial", {{"orderId", order}, {"amount", c.paid}});
        // Counted after the part payment, so that a cash row from that payment is not mistaken for
        // a refund.
        const auto cash_before = testing::cash_rows(harness).size();
        std::vector<json> lines;
        if (c.bread_back > 0) lines.push_back(return_line(bread, "Bread", c.bread_back, 30));
        if (c.cake_back) lines.push_back(return_line(cake, "Cake", 1, 40));
        // The type has to match the lines, because the expected refund text says full or partial
        // according to it.
        const bool everything = c.bread_back == 2 && c.cake_back;
        harness.ok("returns_create",
                   {{"orderData", return_of(order, lines, everything ? "full" : "partial")}});
        EXPECT_EQ(testing::value_of(harness.pool(), "SELECT amount_owed FROM orders"), c.owed);
        // The customer's balance is read through its own command, so it has to agree with the
        // amount on the order. A small tolerance is allowed because the balance is a
        // floating-point number.
        EXPECT_NEAR(harness.ok("credit_get_customer_balance", {{"customerId", 1}})["total_credit"]
                        .get<double>(),
                    c.balance, 1e-9);
        auto cash_after = testing::cash_rows(harness);
        cash_after.erase(cash_after.begin(), cash_after.begin() + static_cast<long>(cash_before));
        EXPECT_EQ(cash_after, *c.cash_row
                                  ? std::vector<std::string>{local_date_today() + c.cash_row}
                                  : std::vector<std::string>{});
    }
}

// A return writes several rows, and a failure part-way must undo those already written.
TEST(ReturnsCreate, AFailedLineWritesNothing) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
    const auto milk = testing::add_stocked_item(harness, "Milk", 0, 3, 10);
    const auto cake = testing::add_stocked_item(harness, "Cake", 0, 5, 10);
    testing::place_order(harness,
                         {order_line(bread, 1, 2), order_line(milk, 1, 3), order_line(cake, 1, 5)});
    // The trigger lets two return lines in and aborts the third, when two are already counted. The
    // failure thus comes after real writes, which a check made beforehand could not imitate.
    testing::run_sql(
        harness,
        "CREATE TRIGGER third_line_fails BEFORE INSERT ON return_items WHEN (SELECT COUNT(*) FROM "
        "return_items) >= 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Taken once the trigger exists, so the dump matches only if the two accepted lines and
    // everything else written for the return were rolled back.
    const auto before = testing::full_dump(harness.pool());
    EXPECT_EQ(harness.error("returns_create",
                            {{"orderData", return_of(1, {return_line(bread, "Bread", 1, 2),
                                                         return_line(milk, "Milk", 1, 3),
                                                         return_line(cake, "Cake", 1, 5)})}}),
              "disk full");
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
}

// Makes a partial and a full return on one order and reads them back through the query commands.
// The first refunds 1 x 2 = 2, the second 2 x 2 + 5 = 9, so 11 in all.
TEST(ReturnReads, AnswerTheOrdersReturns) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
    const auto cake = testing::add_stocked_item(harness, "Cake", 0, 5, 10);
    testing::place_order(harness, {order_line(bread, 4, 2), order_line(cake, 1, 5)});
    harness.ok("returns_create",
               {{"orderData", return_of(1, {return_line(bread, "Bread", 1, 2)})}});
    harness.ok("returns_create",
               {{"orderData",
                 return_of(1, {return_line(bread, "Bread", 2, 2), return_line(cake, "Cake", 1, 5)},
                           "full")}});
    const std::string today = local_date_today();

    const json by_order = harness.ok("returns_get_by_order_id", {{"orderId", 1}});
    ASSERT_EQ(by_order.size(), 2u);
    std::vector<std::string> summaries;
    for (const json& entry : by_order) summaries.push_back(entry["items_summary"]);
    // Sorted so that the test does not depend on the order in which the two returns, made moments
    // apart, are listed.
    std::sort(summaries.begin(), summaries.end());
    EXPECT_EQ(summaries, (std::vector<std::string>{"Bread x1.0", "Bread x2.0,Cake x1.0"}));

    // Adds up the lines of both returns by product: Bread 1 + 2 = 3 for 6.0, and Cake 1 for 5.0.
    json returned = harness.ok("returns_get_returned_items", {{"orderId", 1}});
    std::sort(returned.begin(), returned.end(),
              [](const json& a, const json& b) { return a["item_id"] < b["item_id"]; });
    EXPECT_EQ(
        returned,
        json::parse(
            R"([{"item_id":1,"item_name":"Bread","returned_quantity":3.0,"returned_amount":6.0},
                                        {"item_id":2,"item_name":"Cake","returned_quantity":1.0,"returned_amount":5.0}])"));

    EXPECT_EQ(harness.ok("returns_get_order_status", {{"orderId", 1}}),
              json({{"total_returned", 11.0}}));
    // An order that is not there answers null and not 0 or an error, so callers have to expect a
    // missing number.
    EXPECT_EQ(harness.ok("returns_get_order_status", {{"orderId", 7}}),
              json({{"total_returned", nullptr}}));
    EXPECT_EQ(harness.ok("returns_get_summary", {{"startDate", today}, {"endDate", today}}),
              json({{"total_returns", 2},
                    {"total_refunded", 11.0},
                    {"full_returns", 1},
                    {"partial_returns", 1}}));
    // Without returns the counts are 0 but the refunded sum is null, as SQL gives for a sum over
    // no rows.
    EXPECT_EQ(
        harness.ok("returns_get_summary", {{"startDate", "2000-01-01"}, {"endDate", "2000-01-02"}}),
        json({{"total_returns", 0},
              {"total_refunded", nullptr},
              {"full_returns", 0},
              {"partial_returns", 0}}));
    const json range =
        harness.ok("returns_get_by_date_range", {{"startDate", today}, {"endDate", today}});
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0]["original_order_id"], 1);
    // The order was placed without a customer, so the field is there with null and the return is
    // still listed.
    EXPECT_EQ(range[0]["customer_name"], nullptr);

    const json with_items = harness.ok("returns_get_with_items", {{"returnId", 2}});
    EXPECT_EQ(with_items["return_type"], "full");
    ASSERT_EQ(with_items["items"].size(), 2u);
    EXPECT_EQ(with_items["items"][1]["item_name"], "Cake");
    // An unknown return is answered with null and not with an error.
    EXPECT_EQ(harness.ok("returns_get_with_items", {{"returnId", 9}}), nullptr);
}

// The fake server gives the same recognisable answer to everything, so getting it back shows that
// a command was forwarded, and any other answer that it was handled here.
TEST(ReturnsClientMode, ForwardsAllButTheOrderStatus) {
    testing::FakeHttpServer server(testing::answer_with(200, R"({"from":"server"})"));
    AppHarness harness;
    harness.set_connection_mode("client", server.url());
    for (const testing::ForwardingCase& c : testing::forwarding_cases_of({"returns_"})) {
        // Counted before the call, so the next check shows exactly one request per command. That
        // check is an ASSERT because the last request is read right after it.
        const size_t sent = server.requests().size();
        EXPECT_EQ(harness.ok(c.command, c.args), json({{"from", "server"}})) << c.command;
        ASSERT_EQ(server.requests().size(), sent + 1) << c.command;
        testing::expect_request(server.requests().back(), c);
    }
    // The order status is the exception: it is answered from the local database, so the answer
    // differs from the server's and the number of requests stays the same.
    const size_t sent = server.requests().size();
    EXPECT_NE(harness.ok("returns_get_order_status", {{"orderId", 4}}), json({{"from", "server"}}));
    EXPECT_EQ(server.requests().size(), sent);
}

}  // namespace
}  // namespace tillora
