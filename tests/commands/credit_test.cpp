/*
 * Checks what a payment on a credit order writes: the debt in amount_owed falls, the order gets a
 * note and the cash book a row, while the total, the payment method and the sale lines stay as
 * sold. Each test starts from credit_order, which sells one order and then sets its debt by SQL.
 * Most payments go through the commands; one test calls record_credit_payment directly to choose
 * the day. Refused and repeated payments are checked by comparing dumps of the whole database, and
 * threads stand for tills that pay at the same moment.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>

#include "db/query.h"
#include "services/sales/credit_payment_service.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"
#include "util/local_date.h"
#include "util/number_text.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

// Order 1: Bread x2 and Milk x1 sold on credit, then set to owe `owed`.
std::int64_t credit_order(AppHarness& harness, double owed, const char* method = "credit") {
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 100);
    const auto milk = testing::add_stocked_item(harness, "Milk", 0, 3, 100);
    // Sold for 2 x 2 + 3 = 7; the update below replaces that total with the debt a test needs.
    const auto id = testing::place_order(harness, {order_line(bread, 2, 2), order_line(milk, 1, 3)},
                                         {{"payment_method", "credit"}});
    // There is no WHERE, so this changes every order in the database; place further orders only
    // after this call. The debt set here is total_amount, which is what an order owes until a
    // payment writes amount_owed. The method is changed after the sale, so an order can carry any
    // text, such as "Credit".
    testing::run_sql(harness,
                     "UPDATE orders SET total_amount = ?1, subtotal = ?1, payment_method = ?2",
                     {owed, method});
    return id;
}

// `column` is pasted into the query, so it can be any SQL expression, such as several columns
// joined with ||. The result carries a type prefix: "t:" for text, which joined columns always
// give, and "r:" for a real number.
std::string order_value(AppHarness& harness, const char* column) {
    return testing::value_of(harness.pool(),
                             std::string("SELECT ") + column + " FROM orders WHERE id = 1");
}

// Arguments for a part payment on order 1, the one credit_order makes.
json pay(double amount) { return {{"orderId", 1}, {"amount", amount}}; }

// Takes the arguments by value, so a payment key is added to a copy and the caller's object stays
// without one.
json keyed(json args, const std::string& key) {
    args["paymentKey"] = key;
    return args;
}

TEST(CreditPayments, RefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* label;
        const char* method;
        const char* status;
        const char* command;
        json args;
        const char* error;
    };
    // Some rows also fix which check comes first: order 7 with amount 0 is reported as not found,
    // not as a bad amount. 0.004 rounds to 0.00 and counts as nothing, while 100.31 is one cent
    // over the debt of 100.3. The last row shows that a refused payment does not file its key, as
    // the dump would contain it.
    const Case cases[] = {
        {"unknown order",
         "credit",
         "completed",
         "credit_pay_partial",
         {{"orderId", 7}, {"amount", 0}},
         "Order not found"},
        {"unknown order, full",
         "credit",
         "completed",
         "credit_pay_full",
         {{"orderId", 7}},
         "Order not found"},
        {"cash order",
         "cash",
         "completed",
         "credit_pay_full",
         {{"orderId", 1}},
         "This order is not a credit order"},
        {"other case", "Credit", "completed", "credit_pay_partial", pay(5),
         "This order is not a credit order"},
        {"returned in full",
         "credit",
         "returned",
         "credit_pay_full",
         {{"orderId", 1}},
         "This order is not a credit order"},
        {"returned, part", "credit", "returned", "credit_pay_partial", pay(5),
         "This order is not a credit order"},
        {"zero", "credit", "completed", "credit_pay_partial", pay(0),
         "Payment amount must be greater than 0"},
        {"negative", "credit", "completed", "credit_pay_partial", pay(-5),
         "Payment amount must be greater than 0"},
        {"below a cent", "credit", "completed", "credit_pay_partial", pay(0.004),
         "Payment amount must be greater than 0"},
        {"a cent above", "credit", "completed", "credit_pay_partial", pay(100.31),
         "Payment amount cannot exceed credit amount"},
        {"empty key", "credit", "completed", "credit_pay_partial", keyed(pay(5), ""),
         "Invalid payment key"},
        {"overlong key", "credit", "completed", "credit_pay_full",
         keyed({{"orderId", 1}}, std::string(129, 'k')), "Invalid payment key"},
        {"refused under a key", "credit", "completed", "credit_pay_partial",
         keyed(pay(100.31), "pay-1"), "Payment amount cannot exceed credit amount"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        credit_order(harness, 100.3, c.method);
        testing::run_sql(harness, "UPDATE orders SET status = ?1", {c.status});
        // Taken after the setup, so any difference comes from the refused command alone.
        const auto before = testing::full_dump(harness.pool());
        EXPECT_EQ(harness.error(c.command, c.args), c.error) << c.label;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
    }
}

TEST(CreditPayments, PartPaymentsChainTheirNotesAndAFullPaymentSettlesTheRest) {
    AppHarness harness;
    credit_order(harness, 100);
    // Notes present beforehand show that payments append to the order's note and leave those of
    // the sale lines alone. Only the first line gets one; the second reads as "-" below.
    testing::run_sql(harness, "UPDATE orders SET notes = 'VIP'");
    testing::run_sql(harness, "UPDATE sales SET notes = 'gift' WHERE id = 1");
    const std::string today = local_date_today();

    // 100 - 30 leaves 70, and the next payment of 20.5 leaves 49.5.
    EXPECT_EQ(harness.ok("credit_pay_partial", pay(30)),
              json({{"amount_paid", 30.0}, {"remaining", 70.0}, {"success", true}}));
    EXPECT_EQ(harness.ok("credit_pay_partial", pay(20.5)),
              json({{"amount_paid", 20.5}, {"remaining", 49.5}, {"success", true}}));
    // What is owed is lowered; what the order sold stays.
    EXPECT_EQ(order_value(harness, "amount_owed || ' ' || total_amount || ' ' || subtotal || ' ' || "
                                   "payment_method"),
              "t:49.5 100.0 100.0 credit");
    EXPECT_EQ(testing::rows_of(
                  harness.pool(),
                  "SELECT payment_method || ' ' || COALESCE(notes, '-') FROM sales ORDER BY id"),
              (std::vector<std::string>{"t:credit gift", "t:credit -"}));

    // No amount is sent: the command pays whatever is left, and its answer has no `remaining`.
    EXPECT_EQ(harness.ok("credit_pay_full", {{"orderId", 1}}),
              json({{"amount_paid", 49.5}, {"success", true}}));
    // Each payment adds its note after " | ", with the amount written without trailing zeros. The
    // note of the full payment has no date.
    EXPECT_EQ(order_value(harness, "notes"), "t:VIP | Partial payment of 30 on " + today +
                                                 " | Partial payment of 20.5 on " + today +
                                                 " | Credit paid in full");
    // Settled, it stays the credit sale it was on the day it was sold.
    EXPECT_EQ(order_value(harness, "payment_method || ' ' || total_amount || ' ' || amount_owed"),
              "t:credit 100.0 0.0");
    EXPECT_EQ(testing::rows_of(
                  harness.pool(),
                  "SELECT payment_method || ' ' || COALESCE(notes, '-') FROM sales ORDER BY id"),
              (std::vector<std::string>{"t:credit gift", "t:credit -"}));
    // The start all three cash rows share: day, direction and category; the amount and the
    // description follow.
    const std::string row = today + "|IN|Credit Payment|";
    EXPECT_EQ(
        testing::cash_rows(harness),
        (std::vector<std::string>{
            row + "30|Partial credit payment for Order #1: Bread x2, Milk x1 (Remaining: 70)",
            row + "20.5|Partial credit payment for Order #1: Bread x2, Milk x1 (Remaining: 49.5)",
            row + "49.5|Credit payment for Order #1: Bread x2, Milk x1"}));
    // The order is still a credit order, so the refusal says it is paid and not that it is no
    // credit order.
    EXPECT_EQ(harness.error("credit_pay_full", {{"orderId", 1}}), "This order is already paid");
}

// Each case pays its amounts in turn; the last one's answer and what the order then owes.
TEST(CreditPayments, AmountsAreComparedAtTheCent) {
    struct Case {
        const char* label;
        double owed;
        std::vector<double> amounts;
        bool settled;
        double remaining;  // what the order owes at the end when not settled
    };
    // Doubles miss many cent values: 0.1 + 0.2 gives 0.30000000000000004, yet it must count as 0.3
    // both as a debt and as a payment. Amounts are rounded first, so 99.996 pays 100, and 0.0104
    // pays 0.01 and leaves 0.01 of 0.02. A stored debt of 0.0149 is rounded the same way, and 0.01
    // settles it.
    const Case cases[] = {
        {"0.1 + 0.2 owed, 0.3 paid", 0.1 + 0.2, {0.3}, true, 0},
        {"0.3 owed, 0.1 + 0.2 paid", 0.3, {0.1 + 0.2}, true, 0},
        {"50.1 then 50.2 on 100.3", 100.3, {50.1, 50.2}, true, 0},
        {"a cent short", 100.3, {100.29}, false, 0.01},
        {"0.29 of 0.30", 0.3, {0.29}, false, 0.01},
        {"1007.32 left, never 1007.3199999999999", 2007.32, {1000}, false, 1007.32},
        {"rounds up to the debt", 100, {99.996}, true, 0},
        {"the whole debt", 100, {100}, true, 0},
        {"an amount below the cent is paid at the cent", 0.02, {0.0104}, false, 0.01},
        {"a debt stored below the cent is paid at the cent", 0.0149, {0.01}, true, 0},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        credit_order(harness, c.owed);
        double paid = 0;
        json last;
        for (double amount : c.amounts) {
            last = harness.ok("credit_pay_partial", pay(amount));
            // Adds up what was booked, not what was asked: for 99.996 the answer says 100.
            paid += last.value("amount_paid", 0.0);
        }
        // A payment that settles the order leaves `remaining` out of its answer, even when made
        // through the part payment command.
        EXPECT_EQ(last.contains("remaining"), !c.settled) << c.label;
        if (c.settled) {
            EXPECT_EQ(order_value(harness, "payment_method || ' ' || amount_owed"), "t:credit 0.0")
                << c.label;
            EXPECT_EQ(testing::value_of(harness.pool(), "SELECT SUM(amount) FROM cash_flow"),
                      fmt::format("r:{}", paid))
                << c.label;
            // Half a cent of tolerance covers the debt stored below the cent: 0.0149 owed and 0.01
            // paid differ by 0.0049.
            EXPECT_NEAR(paid, c.owed, 0.005) << c.label;
        } else {
            // Compared exactly, not within a tolerance: 2007.32 - 1000 must be the double that
            // prints as 1007.32.
            EXPECT_EQ(last["remaining"], c.remaining) << c.label;
            EXPECT_EQ(order_value(harness, "payment_method"), "t:credit") << c.label;
            EXPECT_EQ(order_value(harness, "amount_owed"), fmt::format("r:{}", c.remaining))
                << c.label;
            // The remaining amount is also written into the cash book's text, where an unrounded
            // value would be seen by the user.
            EXPECT_NE(testing::cash_rows(harness).back().find(
                          fmt::format("(Remaining: {})", number_text(c.remaining))),
                      std::string::npos)
                << c.label;
        }
    }
}

// An order that owes less than half a cent is settled: no credit figure counts it, and it takes
// no payment; half a cent is still owed.
TEST(CreditPayments, APaidUpOrderIsSettledEverywhere) {
    struct Case {
        double owed;
        bool pending;
    };
    // 0.004 rounds to 0.00 and 0.005 to 0.01, the two sides of the limit.
    for (const Case& c : {Case{0, false}, Case{0.004, false}, Case{0.005, true}}) {
        AppHarness harness;
        credit_order(harness, 100);
        testing::run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Asma', '0300')");
        // Once amount_owed is set it counts instead of the total of 100. The order gets a customer
        // because the summary and the customer figures leave out walk-in orders.
        testing::run_sql(harness, "UPDATE orders SET amount_owed = ?1, customer_id = 1", {c.owed});
        const auto count = [&](const char* command, const char* key, json args = json::object()) {
            return harness.ok(command, args)[key];
        };
        // The count expected of every figure: 1 while the order still owes something, 0 once it is
        // settled.
        const json none = c.pending ? json(1) : json(0);
        EXPECT_EQ(count("credit_get_total_balance", "credit_count"), none) << c.owed;
        EXPECT_EQ(count("credit_get_summary", "total_credit_orders"), none) << c.owed;
        EXPECT_EQ(count("credit_get_customer_balance", "credit_count", {{"customerId", 1}}), none)
            << c.owed;
        EXPECT_EQ(harness.ok("credit_get_all_orders", json::object()).size(), c.pending ? 1u : 0u)
            << c.owed;
        EXPECT_EQ(harness.ok("credit_get_all_customers_with_credit", json::object()).size(),
                  c.pending ? 1u : 0u)
            << c.owed;
        if (c.pending) {
            // The half cent is paid as a whole cent. The order is settled afterwards, so the
            // refusals below apply only to the other two cases.
            EXPECT_EQ(harness.ok("credit_pay_full", {{"orderId", 1}})["amount_paid"], 0.01);
            continue;
        }
        const auto before = testing::full_dump(harness.pool());
        EXPECT_EQ(harness.error("credit_pay_full", {{"orderId", 1}}), "This order is already paid");
        // 5 is more than is owed, but the check for a settled order comes first and gives the
        // message.
        EXPECT_EQ(harness.error("credit_pay_partial", pay(5)), "This order is already paid");
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.owed;
    }
}

// Payments on later days are booked on the day they are given; the order stays the credit sale
// of its own day.
TEST(CreditPayments, APaymentIsBookedOnItsOwnDay) {
    AppHarness harness;
    credit_order(harness, 100);
    {
        // The commands book on the current day, so the service is called directly with a day of
        // the test's choice. The block commits both payments and gives the connection back before
        // the checks read through the pool.
        auto connection = harness.pool().acquire();
        db::Transaction transaction(*connection);
        // The amount is the second value: 40 makes a part payment, and the missing one in the next
        // call pays all that is left, 60. Neither carries a key.
        EXPECT_EQ(record_credit_payment(*connection, {1, 40, std::nullopt}, "2026-04-02").to_json(),
                  json({{"amount_paid", 40.0}, {"remaining", 60.0}, {"success", true}}));
        EXPECT_EQ(record_credit_payment(*connection, {1, std::nullopt, std::nullopt}, "2026-04-09").to_json(),
                  json({{"amount_paid", 60.0}, {"success", true}}));
        transaction.commit();
    }
    EXPECT_EQ(testing::rows_of(harness.pool(), "SELECT date, amount FROM cash_flow ORDER BY id"),
              (std::vector<std::string>{"t:2026-04-02 | r:40", "t:2026-04-09 | r:60"}));
    EXPECT_EQ(order_value(harness, "payment_method || ' ' || amount_owed || ' ' || notes"),
              "t:credit 0.0 Partial payment of 40 on 2026-04-02 | Credit paid in full");
}

TEST(CreditPayments, TheWholeDebtThroughThePartPathIsAFullPayment) {
    AppHarness harness;
    credit_order(harness, 100.3);
    harness.ok("credit_pay_partial", pay(50.1));
    // 50.199999999999996 is what 100.3 - 50.1 gives in doubles. It is rounded to 50.2, the whole
    // rest, so the payment gets the answer, note and cash book text of a full one instead of
    // leaving a remainder of zero.
    EXPECT_EQ(harness.ok("credit_pay_partial", pay(50.199999999999996)),
              json({{"amount_paid", 50.2}, {"success", true}}));
    EXPECT_EQ(order_value(harness, "payment_method || ' ' || notes"),
              "t:credit Partial payment of 50.1 on " + local_date_today() +
                  " | Credit paid in full");
    EXPECT_EQ(testing::cash_rows(harness).back(),
              local_date_today() +
                  "|IN|Credit Payment|50.2|Credit payment for Order #1: Bread x2, Milk x1");
}

// Six tills pay 25 at once on a debt of 100: four payments go through, the fourth settles the
// order, and the cash book holds exactly what was paid.
TEST(CreditPayments, PaymentsAtOnceNeverOverpayNorLoseAnUpdate) {
    AppHarness harness;
    credit_order(harness, 100);
    // Sized before the threads start, so each writes its own slot without a lock and no slot
    // moves.
    std::vector<CommandResult> results(6);
    std::vector<std::thread> tills;
    for (size_t i = 0; i < results.size(); ++i) {
        // `i` is captured by value because the loop goes on while the thread runs. The raw result
        // is kept, and it is checked only after all threads are joined.
        tills.emplace_back([&, i] { results[i] = harness.call("credit_pay_partial", pay(25)); });
    }
    for (std::thread& till : tills) till.join();
    int accepted = 0;
    for (const CommandResult& result : results) {
        if (result.ok) {
            ++accepted;
        } else {
            // Which tills lose is left to chance, but four payments of 25 use up the 100, so the
            // other two find a settled order.
            EXPECT_EQ(result.text, "This order is already paid");
        }
    }
    EXPECT_EQ(accepted, 4);
    EXPECT_EQ(order_value(harness, "payment_method || ' ' || total_amount || ' ' || amount_owed"),
              "t:credit 100.0 0.0");
    // Four rows adding up to 100 match the debt of zero: no payment was accepted without lowering
    // the debt, and none was booked twice.
    EXPECT_EQ(
        testing::value_of(harness.pool(), "SELECT SUM(amount) || ' ' || COUNT(*) FROM cash_flow"),
        "t:100.0 4");
}

// A till pays 30 and its answer is lost: it sends the payment again under its key, then eight
// tills send it at once. One payment is stored and every send answers it.
TEST(CreditPayments, OneKeySentAgainOrByEightTillsAtOncePaysOnce) {
    AppHarness harness;
    credit_order(harness, 100);
    // The answer of the first send is the reference for every repeat below.
    const json first = harness.ok("credit_pay_partial", keyed(pay(30), "pay-1"));
    EXPECT_EQ(first, json({{"amount_paid", 30.0}, {"remaining", 70.0}, {"success", true}}));
    EXPECT_EQ(harness.ok("credit_pay_partial", keyed(pay(30), "pay-1")), first);
    std::vector<CommandResult> again(8);
    std::vector<std::thread> tills;
    for (size_t i = 0; i < again.size(); ++i) {
        tills.emplace_back(
            [&, i] { again[i] = harness.call("credit_pay_partial", keyed(pay(30), "pay-1")); });
    }
    for (std::thread& till : tills) till.join();
    for (const CommandResult& result : again) {
        // The text is JSON only when the command succeeded, so this stops before parsing an error
        // message.
        ASSERT_TRUE(result.ok) << result.text;
        EXPECT_EQ(json::parse(result.text), first);
    }
    // Reads three figures at once: what the order owes, the number of cash book rows and the
    // number of filed keys.
    const auto stored = [&] {
        return testing::value_of(harness.pool(),
                                 "SELECT (SELECT amount_owed FROM orders) || ' ' || (SELECT "
                                 "COUNT(*) FROM cash_flow) || ' ' || (SELECT COUNT(*) FROM "
                                 "payment_keys)");
    };
    // Ten sends so far, two in turn and eight at once, have lowered the debt once, from 100 to 70.
    EXPECT_EQ(stored(), "t:70.0 1 1");

    // Payments without a key are paid each time, as before keys.
    harness.ok("credit_pay_partial", pay(30));
    harness.ok("credit_pay_partial", pay(30));
    // 70 - 30 - 30 leaves 10 with two more cash rows, while the number of keys stays at one.
    EXPECT_EQ(stored(), "t:10.0 3 1");

    // A full payment sent again after it settled the order answers it rather than a refusal.
    const json full = keyed({{"orderId", 1}}, "pay-2");
    EXPECT_EQ(harness.ok("credit_pay_full", full),
              json({{"amount_paid", 10.0}, {"success", true}}));
    // Without its key this second send would be refused as already paid; the key has to be looked
    // up before the order's state is judged.
    EXPECT_EQ(harness.ok("credit_pay_full", full),
              json({{"amount_paid", 10.0}, {"success", true}}));
    EXPECT_EQ(order_value(harness, "payment_method"), "t:credit");
    EXPECT_EQ(stored(), "t:0.0 4 2");
}

// A key sent again with another amount, to another order or as the other kind of payment is
// refused, naming the payment it was stored with, and writes nothing; the same payment within the
// cent answers it.
TEST(CreditPayments, AKeySentAgainWithAnotherAmountOrOrderIsRefusedAndWritesNothing) {
    AppHarness harness;
    credit_order(harness, 100);
    // Placed after credit_order, whose update would otherwise change this order's total too. One
    // Bread at 2 makes a debt of 2.
    testing::place_order(harness, {order_line(1, 1, 2)}, {{"payment_method", "credit"}});
    const json first = harness.ok("credit_pay_partial", keyed(pay(30), "pay-1"));
    const json full = harness.ok("credit_pay_full", keyed({{"orderId", 2}}, "pay-2"));
    const auto before = testing::full_dump(harness.pool());
    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    // The message names the stored payment, not the new request, so the cashier can see what was
    // really paid.
    const char* k_first =
        "This payment was already stored as a payment of 30 on order #1; its amount or order has "
        "changed since";
    const char* k_full =
        "This payment was already stored as a payment of 2 on order #2; its amount or order has "
        "changed since";
    // Each row changes one thing or more against the stored request. The fourth has the right
    // order and amount, but a part payment may not reuse the key of a full one.
    const Case cases[] = {
        {"credit_pay_partial", keyed(pay(25), "pay-1"), k_first},
        {"credit_pay_partial", keyed({{"orderId", 2}, {"amount", 30}}, "pay-1"), k_first},
        {"credit_pay_full", keyed({{"orderId", 1}}, "pay-1"), k_first},
        {"credit_pay_partial", keyed({{"orderId", 2}, {"amount", 2}}, "pay-2"), k_full},
        {"credit_pay_full", keyed({{"orderId", 1}}, "pay-2"), k_full},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(harness.error(c.command, c.args), c.error) << c.args;
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.args;
    }
    // 30.001 rounds to 30.00, so it is the same request and gets the stored answer.
    EXPECT_EQ(harness.ok("credit_pay_partial", keyed(pay(30.001), "pay-1")), first);
    EXPECT_EQ(harness.ok("credit_pay_full", keyed({{"orderId", 2}}, "pay-2")), full);
    // Answering a repeated key writes nothing either, just like a refusal.
    EXPECT_EQ(testing::full_dump(harness.pool()), before);

    // A key filed before its request was kept answers what it booked.
    testing::run_sql(harness, "UPDATE payment_keys SET order_id = NULL, asked_amount = NULL");
    // A new dump is needed, as the update above has itself changed the database.
    const auto unvouched = testing::full_dump(harness.pool());
    // With no order or amount filed there is nothing to compare the request with, so asking for 25
    // answers the 30 that was booked.
    EXPECT_EQ(harness.ok("credit_pay_partial", keyed(pay(25), "pay-1"))["amount_paid"], 30.0);
    EXPECT_EQ(testing::full_dump(harness.pool()), unvouched);
}

}  // namespace
}  // namespace tillora
