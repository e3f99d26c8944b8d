/*
 * Checks how deleting an order or changing its payment method moves stock, sale lines, taxes and
 * the cash book together. A cash row is tied to its order by category and description text, so the
 * tests plant rows with similar texts around order 1 and check which of them survive. Each test
 * places its order through the shared fixture, changes it with one command and compares the rows
 * read back; refusals are compared as dumps of the database taken before and after.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

// Rows that name order 1 in every written form, and rows of orders whose ids begin with 1.
void add_rows_around_order_1(AppHarness& harness) {
    // In the Sales category the first two texts belong to order 1. The other three share its
    // leading characters, so matching on the bare prefix "Order #1" would wrongly take them too.
    for (const char* text : {"Order #1", "Order #1 (Seeded)", "Order #10: Bread x1", "Order #12",
                             "Order #123 (Seeded)"}) {
        testing::add_cash_row(harness, "Sales", text);
    }
    // These two name order 1 under other categories, one of them "Sale" without the final s, so a
    // match that ignored the category would show.
    testing::add_cash_row(harness, "Credit Payment", "Order #1 credit paid in full (Seeded)");
    testing::add_cash_row(harness, "Sale", "Order #1");
}

TEST(OrdersDelete, GivesStockBackAndRemovesOnlyTheOrdersOwnRows) {
    AppHarness harness;
    const auto a = testing::add_stocked_item(harness, "A", 0, 2, 12);
    const auto b = testing::add_stocked_item(harness, "B", 0, 2, 5.5);
    // Selling 2 of A and 1.5 of B leaves 10 and 4 in stock, so the 12 and 5.5 expected after the
    // delete prove that both lines were given back, the fractional one included.
    const auto id = testing::place_order(harness, {order_line(a, 2, 2), order_line(b, 1.5, 2)},
                                         {{"taxes", {{{"name", "VAT"}, {"rate", 5}}}}});
    // The planted texts say order 1, which fits because this is the first order in a new database.
    add_rows_around_order_1(harness);
    EXPECT_EQ(harness.ok("orders_delete", {{"id", id}}), json({{"success", true}}));
    EXPECT_EQ(testing::stored_stock(harness, a), 12.0);
    EXPECT_EQ(testing::stored_stock(harness, b), 5.5);
    for (const char* table : {"orders", "sales", "order_taxes"}) {
        EXPECT_EQ(testing::count_of(harness, std::string("SELECT COUNT(*) FROM ") + table), 0)
            << table;
    }
    // Three Sales rows are gone: the one written when the order was placed and the two planted for
    // order 1. The rows of orders 10, 12 and 123 and those in the other two categories keep their
    // order.
    EXPECT_EQ(testing::rows_of(harness.pool(),
                               "SELECT category || ' ' || description FROM cash_flow ORDER BY id"),
              (std::vector<std::string>{
                  "t:Sales Order #10: Bread x1", "t:Sales Order #12", "t:Sales Order #123 (Seeded)",
                  "t:Credit Payment Order #1 credit paid in full (Seeded)", "t:Sale Order #1"}));
}

TEST(OrdersDelete, RefusalsAndUnpaidOrdersLeaveTheRestAsItWas) {
    struct Case {
        const char* label;
        const char* method;
        bool returned;
        std::int64_t id;
        const char* error;  // "" when deleted
    };
    // The returns row refers to the order, so that delete is stopped by the database's foreign key
    // rather than by a check with its own wording.
    const Case cases[] = {
        {"unknown id", "cash", false, 9, "Order not found"},
        {"with a return", "cash", true, 1, "FOREIGN KEY constraint failed"},
        {"credit order", "credit", false, 1, ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto a = testing::add_stocked_item(harness, "A", 0, 2, 10);
        testing::place_order(harness, {order_line(a, 2, 2)}, {{"payment_method", c.method}});
        add_rows_around_order_1(harness);
        if (c.returned) {
            testing::run_sql(
                harness,
                "INSERT INTO returns (order_id, return_date, total_amount) VALUES (1, 'd', 2)");
        }
        // Taken after the planted rows are in, so for the credit order the later comparison covers
        // them too: its delete must leave even the Sales rows that name order 1.
        const auto cash_before = testing::cash_rows(harness);
        const auto before = testing::full_dump(harness.pool());
        if (*c.error) {
            EXPECT_EQ(harness.error("orders_delete", {{"id", c.id}}), c.error) << c.label;
            // A refusal has to leave stock, lines and cash rows as they were, including whatever
            // was changed before the foreign key stopped the delete.
            EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
        } else {
            harness.ok("orders_delete", {{"id", c.id}});
            // The order took 2 of the 10, and an unpaid order gives its stock back just as a paid
            // one does.
            EXPECT_EQ(testing::stored_stock(harness, a), 10.0) << c.label;
            EXPECT_EQ(testing::cash_rows(harness), cash_before) << c.label;
        }
    }
}

TEST(OrdersUpdatePayment, CashBookFollowsTheChange) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> sales_rows;  // descriptions of order 1's "Sales" rows afterwards
    };
    // Two at 2 make 4, and 5% VAT adds 0.2, which gives the 4.2 expected in the cash rows below.
    // The tax suffix is written when a paid order is created, so its presence shows that the
    // original row was kept.
    const std::string created = "Order #1: Bread x2 (VAT 5%: +0.2)";
    // Only "cash" and "online" count as paid here. Going from unpaid to paid writes a new row
    // without the tax suffix, going from one paid method to the other keeps the old row, and going
    // to anything else, even "Cash" or an empty text, removes it.
    const Case cases[] = {
        {"credit", "cash", {"Order #1: Bread x2"}},
        {"credit", "online", {"Order #1: Bread x2"}},
        {"cash", "online", {created}},
        {"online", "cash", {created}},
        {"cash", "cash", {created}},
        {"cash", "credit", {}},
        {"cash", "Cash", {}},
        {"cash", "", {}},
        {"credit", "credit", {}},
        {"Cash", "credit", {}},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.from) + " -> " + c.to;
        AppHarness harness;
        const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
        // An order is no longer taken as "Cash"; one stored so before is an unpaid order, as a
        // credit order without its method's name.
        const bool stored_before = std::string_view(c.from) == "Cash";
        testing::place_order(harness, {order_line(bread, 2, 2)},
                             {{"payment_method", stored_before ? "credit" : c.from},
                              {"taxes", {{{"name", "VAT"}, {"rate", 5}}}}});
        if (stored_before) {
            // The orders and sales tables each hold the method, so both are changed to imitate
            // such an order consistently.
            testing::run_sql(harness, "UPDATE orders SET payment_method = 'Cash'");
            testing::run_sql(harness, "UPDATE sales SET payment_method = 'Cash'");
        }
        // This row and the next must outlive each change: one belongs to order 10, the other names
        // order 1 inside a Credit Payment text.
        testing::add_cash_row(harness, "Sales", "Order #10: Bread x1");
        testing::add_cash_row(harness, "Credit Payment", "Credit payment for Order #1: Bread x2");
        const json answer = harness.ok("orders_update_payment", {{"id", 1}, {"method", c.to}});
        EXPECT_EQ(answer["payment_method"], c.to) << label;
        ASSERT_EQ(answer["items"].size(), 1u) << label;
        // The method is repeated on the sale lines, so the change has to reach them as well as the
        // order.
        EXPECT_EQ(answer["items"][0]["payment_method"], c.to) << label;
        EXPECT_EQ(answer["taxes"].size(), 1u) << label;
        std::vector<std::string> expected;
        // The date is the order's own, also for a row that is written only now because a credit
        // order was paid.
        for (const std::string& text : c.sales_rows)
            expected.push_back("t:" + text + " | r:4.2 | t:2026-03-01");
        // The planted row of order 10 is filtered out here and counted separately below, so this
        // list holds order 1's rows alone.
        EXPECT_EQ(
            testing::rows_of(
                harness.pool(),
                "SELECT description, amount, date FROM cash_flow WHERE category = 'Sales' AND "
                "description NOT LIKE 'Order #10%' ORDER BY id"),
            expected)
            << label;
        EXPECT_EQ(
            testing::count_of(harness,
                              "SELECT COUNT(*) FROM cash_flow WHERE description LIKE 'Order #10%'"),
            1)
            << label;
        EXPECT_EQ(testing::count_of(
                      harness, "SELECT COUNT(*) FROM cash_flow WHERE category = 'Credit Payment'"),
                  1)
            << label;
    }
}

TEST(OrdersUpdatePayment, BooksWhatTheOrderStillOwesAndRefusesAnUnknownOrder) {
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
    testing::place_order(harness, {order_line(bread, 5, 2)}, {{"payment_method", "credit"}});
    // The lines came to 5 x 2 = 10. Lowering the stored total to 3.5 shows that the new cash row
    // takes its amount from the order and does not add the lines up again.
    testing::run_sql(harness, "UPDATE orders SET total_amount = 3.5");
    // Without lines the text has no items to name, so it ends after the colon and the space; the
    // booking still goes through.
    testing::run_sql(harness, "DELETE FROM sales");
    harness.ok("orders_update_payment", {{"id", 1}, {"method", "cash"}});
    EXPECT_EQ(testing::cash_rows(harness),
              (std::vector<std::string>{"2026-03-01|IN|Sales|3.5|Order #1: "}));
    const auto before = testing::full_dump(harness.pool());
    EXPECT_EQ(harness.error("orders_update_payment", {{"id", 2}, {"method", "cash"}}),
              "Order not found");
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
}

}  // namespace
}  // namespace tillora
