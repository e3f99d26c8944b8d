/*
 * Checks how orders_create turns a cart into stored rows: the order, one sale per line, its taxes,
 * the stock moves and a cash row when it is paid. Worked examples fix the arithmetic and the
 * texts, while tables of cases cover what is refused and what is quietly corrected. The write must
 * be complete or leave no trace, which is checked by comparing dumps of the database around
 * refused calls. The later tests send checkouts from several threads and repeat them under one
 * order key, where the same sale must answer the stored order and a changed one must be refused.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

TEST(OrdersCreate, WorkedExampleStoresEveryRow) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 4.5, 10);
    const auto milk = testing::add_stocked_item(harness, "Milk", 0, 3, 10);
    // The line comes to 2 x 4.5 = 9, less its own 10%, which is 8.1. With the milk at 3 the
    // subtotal is 11.1.
    json first = order_line(bread, 2, 4.5);
    first["itemDiscount"] = 10;
    const json items = {first, order_line(milk, 1, 3)};
    // The order discount takes 10% of 11.1, which is 1.11, and leaves 9.99. The 8% tax on that is
    // 0.7992, rounded to 0.8, so the total is 10.79. The amount sent along with the tax is
    // replaced by the computed one.
    const json created = harness.ok(
        "orders_create", {{"orderData",
                           {{"date", "2026-03-01"},
                            {"discount_percent", 10},
                            {"items", items},
                            {"taxes", {{{"name", "VAT"}, {"rate", 8}, {"amount", "ignored"}}}}}}});
    // The item count is the number of lines, 2, not the 3 units sold, and the items are answered
    // just as they were sent.
    EXPECT_EQ(created, json({{"id", 1},
                             {"date", "2026-03-01"},
                             {"customer_id", nullptr},
                             {"payment_method", "cash"},
                             {"subtotal", 11.1},
                             {"discount_percent", 10.0},
                             {"discount_amount", 1.11},
                             {"tax_amount", 0.8},
                             {"taxes", {{{"amount", 0.8}, {"name", "VAT"}, {"rate", 8.0}}}},
                             {"total_amount", 10.79},
                             {"item_count", 2},
                             {"items", items}}));
    // A sale row holds the line after its own discount only, 8.1, because the order's 10% is kept
    // on the order. A line with nothing to remark stores NULL notes instead of an empty text.
    EXPECT_EQ(
        testing::rows_of(harness.pool(),
                         "SELECT item_id, quantity, total_amount, payment_method, notes, order_id, "
                         "item_discount "
                         "FROM sales ORDER BY id"),
        (std::vector<std::string>{"i:1 | r:2 | r:8.1 | t:cash | t:Item discount: 10% | i:1 | r:10",
                                  "i:2 | r:1 | r:3 | t:cash | null | i:1 | r:0"}));
    EXPECT_EQ(testing::rows_of(harness.pool(),
                               "SELECT order_id, tax_name, tax_rate, tax_amount FROM order_taxes"),
              (std::vector<std::string>{"i:1 | t:VAT | r:8 | r:0.8"}));
    EXPECT_EQ(
        testing::rows_of(harness.pool(),
                         "SELECT status, notes, subtotal, total_amount, tax_amount FROM orders"),
        (std::vector<std::string>{"t:completed | null | r:11.1 | r:10.79 | r:0.8"}));
    EXPECT_EQ(testing::stored_stock(harness, bread), 8.0);
    EXPECT_EQ(testing::stored_stock(harness, milk), 9.0);
    // A paid order books a single row for its whole total, whose text names the lines, then the
    // discount, then the tax.
    EXPECT_EQ(testing::cash_rows(harness),
              (std::vector<std::string>{
                  "2026-03-01|IN|Sales|10.79|Order #1: Bread x2, Milk x1 (10% discount applied) "
                  "(VAT 8%: +0.8)"}));
}

TEST(OrdersCreate, CashBookTextOfDiscountAndTax) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 25, 10);
    const auto milk = testing::add_stocked_item(harness, "Milk", 0, 50, 10);
    // Two at 25 and one at 50 make 100. The 10% discount leaves 90, and 17% of that is 15.3, so
    // 105.3 is booked. Taxing before the discount would give 17 instead.
    testing::place_order(harness, {order_line(bread, 2, 25), order_line(milk, 1, 50)},
                         {{"discount_percent", 10}, {"taxes", {{{"name", "GST"}, {"rate", 17}}}}});
    EXPECT_EQ(testing::cash_rows(harness),
              (std::vector<std::string>{"2026-03-01|IN|Sales|105.3|Order #1: Bread x2, Milk x1 "
                                        "(10% discount applied) (GST 17%: +15.3)"}));
}

// Each case runs on Bread (no cost, stock 10) and Cake (cost 5, price 6, stock 10); a refusal
// leaves every table as it was.
TEST(OrdersCreate, RefusalsChangeNothing) {
    struct Case {
        const char* label;
        json order;
        const char* error;
    };
    const json bread = order_line(1, 1, 2);
    // The extra fields are merged in last, so a case can replace the valid date as well as add new
    // keys.
    const auto order = [&](json items, json fields = json::object()) {
        json value = {{"date", "2026-03-01"}, {"items", std::move(items)}};
        value.update(fields);
        return value;
    };
    // The price of 6 less 20% is 4.8, which is below Cake's cost of 5.
    json discounted = order_line(2, 1, 6);
    discounted["itemDiscount"] = 20;
    // Lines are checked one after another: with item 99 first and a malformed id second, the error
    // is about 99. Stock is counted across the lines of an order, so after 6 of the 10 Breads the
    // second line finds 4. A discount of 150 is taken as 100, which brings the total to 0. The
    // unknown customer is caught by the database's foreign key, the other cases by checks with
    // their own messages.
    const Case cases[] = {
        {"no date", {{"items", json::array({bread})}}, "Date is required"},
        {"numeric date", {{"date", 20260301}, {"items", json::array({bread})}}, "Date is required"},
        {"not an object", json::array({bread}), "Date is required"},
        {"empty date", order(json::array({bread}), {{"date", ""}}),
         "Date must be a real date written YYYY-MM-DD"},
        {"digits only", order(json::array({bread}), {{"date", "20240115"}}),
         "Date must be a real date written YYYY-MM-DD"},
        {"no such day", order(json::array({bread}), {{"date", "2026-02-30"}}),
         "Date must be a real date written YYYY-MM-DD"},
        {"no items", {{"date", "2026-03-01"}}, "Order must have at least one item"},
        {"empty items", order(json::array()), "Order must have at least one item"},
        {"items not a list", order(bread), "Order must have at least one item"},
        {"scanned key", order(json::array({{{"item_id", "qr_5"}, {"quantity", 1}}})),
         "Invalid item_id"},
        {"fractional id", order(json::array({{{"item_id", 5.5}, {"quantity", 1}}})),
         "Invalid item_id"},
        {"line not an object", order(json::array({"bread"})), "Invalid item_id"},
        {"negative quantity", order(json::array({order_line(1, -1, 2)})),
         "Quantity for Bread must be a valid positive number"},
        {"zero quantity", order(json::array({bread, order_line(2, 0, 6)})),
         "Quantity for Cake must be a valid positive number"},
        {"text quantity", order(json::array({{{"item_id", 1}, {"quantity", "abc"}}})),
         "Quantity for Bread must be a valid positive number"},
        {"no quantity", order(json::array({{{"item_id", 1}, {"selling_price", 2}}})),
         "Quantity for Bread must be a valid positive number"},
        {"unknown payment method", order(json::array({bread}), {{"payment_method", "bitcoin"}}),
         "Payment method must be cash, online or credit"},
        {"capital Cash", order(json::array({bread}), {{"payment_method", "Cash"}}),
         "Payment method must be cash, online or credit"},
        {"empty payment method", order(json::array({bread}), {{"payment_method", ""}}),
         "Payment method must be cash, online or credit"},
        {"negative price", order(json::array({order_line(1, 1, -2)})), "Invalid price"},
        {"unknown item", order(json::array({order_line(99, 1, 2), {{"item_id", "x"}}})),
         "Item not found: 99"},
        {"above stock", order(json::array({order_line(1, 10.5, 2)})),
         "Insufficient stock for Bread. Available: 10"},
        {"one item twice", order(json::array({order_line(1, 6, 2), order_line(1, 5, 2)})),
         "Insufficient stock for Bread. Available: 4"},
        {"below cost", order(json::array({order_line(2, 1, 4.5)})),
         "Selling price for Cake (4.5) is below cost price (5)"},
        {"line discount below cost", order(json::array({discounted})),
         "Item discount on Cake brings effective price below cost price"},
        {"order discount below cost",
         order(json::array({order_line(2, 1, 6)}), {{"discount_percent", 150}}),
         "Order total (0) falls below total cost (5) after applying discounts"},
        {"unknown customer", order(json::array({bread}), {{"customer_id", 77}}),
         "FOREIGN KEY constraint failed"},
        {"numeric order key", order(json::array({bread}), {{"order_key", 7}}), "Invalid order key"},
        {"empty order key", order(json::array({bread}), {{"order_key", ""}}), "Invalid order key"},
        {"overlong order key", order(json::array({bread}), {{"order_key", std::string(129, 'k')}}),
         "Invalid order key"},
    };
    for (const Case& c : cases) {
        // A new database for each case gives Bread id 1 and Cake id 2, the ids that the orders
        // above are written with.
        AppHarness harness;
        testing::add_stocked_item(harness, "Bread", 0, 2, 10);
        testing::add_stocked_item(harness, "Cake", 5, 6, 10);
        // Taken after the items exist, so the comparison shows only what the refused order did.
        const auto before = testing::full_dump(harness.pool());
        EXPECT_EQ(harness.error("orders_create", {{"orderData", c.order}}), c.error) << c.label;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
    }
}

TEST(OrdersCreate, LenientKeysAndPaymentMethods) {
    struct Case {
        const char* label;
        json fields;
        const char* stored;  // orders: payment_method | customer_id | discount_percent |
                             // total_amount | date
        size_t cash_rows;
    };
    // Each case sells 10 at 2, so 20 is the full total. Wrongly typed or out-of-range values are
    // corrected instead of refused: a method that is not text becomes cash, and a discount is held
    // between 0 and 100. A customer id written as 7.0 is stored as none; customer 7 does not
    // exist, so using it would have broken the foreign key.
    const Case cases[] = {
        {"credit",
         {{"payment_method", "credit"}},
         "t:credit | null | r:0 | r:20 | t:2026-03-01",
         0},
        {"online",
         {{"payment_method", "online"}},
         "t:online | null | r:0 | r:20 | t:2026-03-01",
         1},
        {"method not a text",
         {{"payment_method", 5}},
         "t:cash | null | r:0 | r:20 | t:2026-03-01",
         1},
        {"whole discount",
         {{"discount_percent", 150}},
         "t:cash | null | r:100 | r:0 | t:2026-03-01",
         1},
        {"negative discount",
         {{"discount_percent", -5}},
         "t:cash | null | r:0 | r:20 | t:2026-03-01",
         1},
        {"customer 7.0",
         {{"customer_id", 7.0}},
         "t:cash | null | r:0 | r:20 | t:2026-03-01",
         1},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
        // This takes the whole stock of 10, so the cases also show that selling the very last unit
        // is allowed.
        testing::place_order(harness, {order_line(bread, 10, 2)}, c.fields);
        EXPECT_EQ(testing::rows_of(harness.pool(),
                                   "SELECT payment_method, customer_id, discount_percent, "
                                   "total_amount, date FROM orders"),
                  std::vector<std::string>{c.stored})
            << c.label;
        // Only the credit order books nothing. The order discounted to 0 still gets its cash row.
        EXPECT_EQ(testing::cash_rows(harness).size(), c.cash_rows) << c.label;
    }
}

TEST(OrdersCreate, TaxesWithoutAPositiveRateAreDropped) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 10, 10);
    // Rates of 0, below 0 or given as text are dropped. A rate of 250 is held at 100, and a tax
    // without a name is kept under an empty one.
    const json taxes = {{{"name", "Zero"}, {"rate", 0}},
                        {{"name", "Negative"}, {"rate", -3}},
                        {{"name", "Text"}, {"rate", "5"}},
                        {{"name", "Huge"}, {"rate", 250}},
                        {{"rate", 10}}};
    const json created =
        harness.ok("orders_create", {{"orderData",
                                      {{"date", "2026-03-01"},
                                       {"items", json::array({order_line(bread, 1, 10)})},
                                       {"taxes", taxes}}}});
    EXPECT_EQ(created["taxes"], json({{{"amount", 10.0}, {"name", "Huge"}, {"rate", 100.0}},
                                      {{"amount", 1.0}, {"name", ""}, {"rate", 10.0}}}));
    // The price of 10 plus 10 for the 100% tax and 1 for the 10% tax makes 21.
    EXPECT_EQ(created["total_amount"], 21.0);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM order_taxes"), 2);
    // The empty tax name leaves two spaces before "10%", one from the separator and one that
    // follows the name.
    EXPECT_EQ(testing::cash_rows(harness),
              (std::vector<std::string>{
                  "2026-03-01|IN|Sales|21|Order #1: Bread x1 (Huge 100%: +10,  10%: +1)"}));
}

TEST(OrdersCreate, ALineNotesItsCustomPrice) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 10, 10);
    // The price note needs the customPrice mark: the unmarked line also has an original price that
    // differs from its price, yet stores no note. When a line has both remarks, the custom price
    // comes before the discount.
    json custom = order_line(bread, 1, 8);
    custom["customPrice"] = true;
    custom["originalPrice"] = 10;
    json both = custom;
    both["itemDiscount"] = 5;
    json unmarked = order_line(bread, 1, 8);
    unmarked["originalPrice"] = 10;
    testing::place_order(harness, {custom, both, unmarked});
    EXPECT_EQ(
        testing::rows_of(harness.pool(), "SELECT notes FROM sales ORDER BY id"),
        (std::vector<std::string>{"t:Custom price (Original: 10)",
                                  "t:Custom price (Original: 10), Item discount: 5%", "null"}));
}

TEST(OrdersCreate, AFailedLastInsertLeavesNothing) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
    // The trigger makes the cash row fail inside SQLite, which stands in for a storage error while
    // an order is being written.
    testing::run_sql(harness,
                     "CREATE TRIGGER refuse_cash BEFORE INSERT ON cash_flow BEGIN SELECT "
                     "RAISE(ABORT, 'disk full'); END");
    const auto before = testing::full_dump(harness.pool());
    EXPECT_EQ(harness.error("orders_create", {{"orderData",
                                               {{"date", "2026-03-01"},
                                                {"items", json::array({order_line(bread, 3, 2)})},
                                                {"taxes", {{{"name", "VAT"}, {"rate", 5}}}}}}}),
              "disk full");
    // The order, its sale line, its tax and the stock move all have to be undone together. Without
    // that, the stock would read 7 and a sale would exist without its cash row.
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
    EXPECT_EQ(testing::stored_stock(harness, bread), 10.0);
}

TEST(OrdersCreate, EightTillsRaceForTheLastThreeUnits) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 3);
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<CommandResult> results(8);
    std::vector<std::thread> tills;
    for (size_t i = 0; i < results.size(); ++i) {
        tills.emplace_back([&, i] {
            results[i] = harness.call(
                "orders_create",
                {{"orderData",
                  {{"date", "2026-03-01"}, {"items", json::array({order_line(bread, 1, 2)})}}}});
        });
    }
    // The results are read only after every thread has ended, which also keeps the assertions on
    // the main thread.
    for (std::thread& till : tills) till.join();
    size_t sold = 0;
    for (const CommandResult& result : results) {
        if (result.ok) {
            ++sold;
        } else {
            // Each order takes a single unit, so a refusal is possible only once none is left; any
            // other number would mean that the check and the stock move had not happened as one
            // step.
            EXPECT_EQ(result.text, "Insufficient stock for Bread. Available: 0");
        }
    }
    // Exactly three sales show that the stock was neither oversold nor held back by a needless
    // refusal, and the orders and cash rows below must agree with that.
    EXPECT_EQ(sold, 3u);
    EXPECT_EQ(testing::stored_stock(harness, bread), 0.0);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM orders"), 3);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM cash_flow"), 3);
}

// A till whose answer was lost sends the same checkout again, however often and from however many
// threads: one order, one stock move, one cash row, and every answer is that order's, with the
// lines it was stored with.
TEST(OrdersCreate, AnOrderKeySentAgainAnswersTheFirstOrderAndWritesNothing) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2.5, 20);
    // The cart is the same for every key, so the key alone decides between a repeated checkout and
    // a new sale of 2 units.
    const auto checkout = [&](const std::string& key) {
        return json{{"orderData",
                     {{"date", "2026-03-01"},
                      {"order_key", key},
                      {"discount_percent", 10},
                      {"taxes", {{{"name", "VAT"}, {"rate", 5}}}},
                      {"items", json::array({order_line(bread, 2, 2.5)})}}}};
    };
    json expected = harness.ok("orders_create", checkout("till-1-a"));
    // The first answer repeats the lines as they were sent, while a repeated checkout answers them
    // as stored. The expected value therefore takes its lines from the database.
    expected["items"] = harness.ok("orders_get_items", {{"id", expected["id"]}});
    std::vector<CommandResult> again(8);
    std::vector<std::thread> tills;
    for (size_t i = 0; i < again.size(); ++i) {
        tills.emplace_back(
            [&, i] { again[i] = harness.call("orders_create", checkout("till-1-a")); });
    }
    for (std::thread& till : tills) till.join();
    for (const CommandResult& result : again) {
        ASSERT_TRUE(result.ok) << result.text;
        // Parsed before comparing, so the order of keys in the text does not matter.
        EXPECT_EQ(json::parse(result.text), expected);
    }
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM orders"), 1);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM cash_flow"), 1);
    // One sale of 2 from 20 leaves 18, however many of the repeats arrived at once.
    EXPECT_EQ(testing::stored_stock(harness, bread), 18.0);

    // Eight new keys at once are eight orders; a key whose order was deleted sells again.
    tills.clear();
    // Eight orders of 2 units take 16 of the remaining 18, so 2 are left, just enough for the sale
    // under the first key at the end.
    for (size_t i = 0; i < again.size(); ++i) {
        tills.emplace_back([&, i] {
            again[i] = harness.call("orders_create", checkout("till-2-" + std::to_string(i)));
        });
    }
    for (std::thread& till : tills) till.join();
    for (const CommandResult& result : again) EXPECT_TRUE(result.ok) << result.text;
    EXPECT_EQ(testing::stored_stock(harness, bread), 2.0);
    // The rows that refer to the order go first, since foreign keys are enforced and would stop
    // the order from being deleted before them. The stock is not given back, as this does not go
    // through orders_delete.
    testing::run_sql(harness, "DELETE FROM order_taxes WHERE order_id = 1");
    testing::run_sql(harness, "DELETE FROM sales WHERE order_id = 1");
    testing::run_sql(harness, "DELETE FROM orders WHERE id = 1");
    EXPECT_NE(harness.ok("orders_create", checkout("till-1-a"))["id"], expected["id"]);
    // Eight keys of the second round and one for the first key: the entry of the deleted order
    // does not stay beside the new one.
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM order_keys"), 9);
}

// The till keeps its key after a failed checkout while the cashier may still change the sale.
// Sent again with anything of the sale changed, the key is refused and names the stored order;
// only what the order would store alike (the date, a tax of rate 0, a percent above 100 as 100)
// is the same sale.
TEST(OrdersCreate, AKeySentAgainWithAChangedSaleIsRefusedAndWritesNothing) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2.5, 20);
    const auto milk = testing::add_stocked_item(harness, "Milk", 0, 3, 20);
    // A real customer is needed, so that the case that adds one differs from the stored sale in
    // that field only and could not fail on the foreign key.
    const auto customer = harness.ok(
        "customers_create", {{"customer", {{"name", "Ann"}, {"phone", "0300 1234567"}}}})["id"];
    const json sale = {{"date", "2026-03-01"},
                       {"order_key", "till-1-a"},
                       {"payment_method", "cash"},
                       {"discount_percent", 10},
                       {"taxes", {{{"name", "VAT"}, {"rate", 5}}}},
                       {"items", json::array({order_line(bread, 2, 2.5)})}};
    // The update replaces whole top-level fields, so a case that passes items or taxes gives the
    // complete new list.
    const auto changed = [&](const json& fields) {
        json value = sale;
        value.update(fields);
        return value;
    };
    // Starts from the same single line as the sale and overrides fields within it, which keeps
    // each line case to the difference named in its label.
    const auto line = [&](const json& fields) {
        json value = order_line(bread, 2, 2.5);
        value.update(fields);
        return changed({{"items", json::array({value})}});
    };
    json stored = harness.ok("orders_create", {{"orderData", sale}});
    // Repeats answer the stored lines, so the expected answer is given those in place of the lines
    // that were sent.
    stored["items"] = harness.ok("orders_get_items", {{"id", stored["id"]}});
    const auto before = testing::full_dump(harness.pool());

    struct Case {
        const char* label;
        json order;
    };
    // Each case changes one thing about the sale. Some leave the total alone, such as the notes,
    // the tax name or the custom price note, so comparing amounts would not be enough to notice
    // them.
    const Case refused[] = {
        {"one more line",
         changed({{"items", json::array({order_line(bread, 2, 2.5), order_line(milk, 1, 3)})}})},
        {"another item", line({{"item_id", milk}})},
        {"another quantity", line({{"quantity", 3}})},
        {"another price", line({{"selling_price", 2.6}})},
        {"a line discount", line({{"itemDiscount", 5}})},
        {"a custom price note", line({{"customPrice", true}, {"originalPrice", 3}})},
        {"a customer", changed({{"customer_id", customer}})},
        {"another payment method", changed({{"payment_method", "online"}})},
        {"another order discount", changed({{"discount_percent", 5}})},
        {"another tax rate", changed({{"taxes", {{{"name", "VAT"}, {"rate", 6}}}}})},
        {"another tax name", changed({{"taxes", {{{"name", "GST"}, {"rate", 5}}}}})},
        {"no taxes", changed({{"taxes", json::array()}})},
        {"notes", changed({{"notes", "gift"}})},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(harness.error("orders_create", {{"orderData", c.order}}),
                  "This sale was already stored as order #1; its cart has changed since")
            << c.label;
        // A refused repeat must not touch the stored order either: it is neither updated to the
        // new cart nor stored a second time.
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
    }

    // Works on a copy of the sale's taxes. The added rate of 0 is dropped when an order is stored,
    // so it does not make this a different sale.
    json zero_rate = sale["taxes"];
    zero_rate.push_back({{"name", "Levy"}, {"rate", 0}});
    // Without an original price the custom mark gives the line nothing more to store, unlike the
    // refused case that has one.
    const Case same[] = {
        {"the same sale", sale},
        {"another day", changed({{"date", "2026-03-02"}})},
        {"a tax of rate 0", changed({{"taxes", zero_rate}})},
        {"a custom mark without its price", line({{"customPrice", true}})},
    };
    for (const Case& c : same) {
        // The answer is the order as first stored, so the case sent with another day still gets
        // the original date back.
        EXPECT_EQ(harness.ok("orders_create", {{"orderData", c.order}}), stored) << c.label;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
    }

    // A key filed before fingerprints were kept cannot vouch for its cart.
    testing::run_sql(harness, "UPDATE order_keys SET sale_fingerprint = NULL");
    const auto unvouched = testing::full_dump(harness.pool());
    // With no fingerprint to compare, even the unchanged cart is refused, and the dump below shows
    // that the missing fingerprint is not filled in along the way.
    EXPECT_EQ(harness.error("orders_create", {{"orderData", sale}}),
              "This sale was already stored as order #1; its cart has changed since");
    EXPECT_EQ(testing::full_dump(harness.pool()), unvouched);
}

// Not even a line of nothing: a quantity of 0 is no sale.
TEST(OrdersCreate, AnItemWithoutStockRowCannotBeSold) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 0);
    // The item itself stays, so the order gets past the item lookup and meets a missing stock row
    // instead of a stored 0.
    testing::run_sql(harness, "DELETE FROM stock");
    const auto error = [&](json line) {
        return harness.error("orders_create",
                             {{"orderData", {{"date", "2026-03-01"}, {"items", {line}}}}});
    };
    // The missing row counts as a stock of 0 and gives the ordinary message.
    EXPECT_EQ(error(order_line(bread, 1, 2)), "Insufficient stock for Bread. Available: 0");
    // The quantity is checked before the stock, so a line without one is refused for that reason.
    EXPECT_EQ(error({{"item_id", bread}}), "Quantity for Bread must be a valid positive number");
    // The refused sales must not create the missing row; nullopt means that there still is none,
    // as opposed to one holding 0.
    EXPECT_EQ(testing::stored_stock(harness, bread), std::nullopt);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM sales"), 0);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM orders"), 0);
}

}  // namespace
}  // namespace tillora
