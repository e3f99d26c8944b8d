/*
 * Drives the credit payment and credit report routes, then reads the tables to see that order,
 * sale lines, cash book and payment keys agree with the answers. Orders are written straight into
 * the database, so each payment starts from a known debt. A payment lowers amount_owed and adds a
 * cash_flow row while the order stays a credit sale, and a payment key makes a repeated send
 * answer as the first one did. Tests of refused or failing payments compare dumps of the database
 * from before and after.
 */
#include <future>
#include <set>

#include "services/lan_server/route_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora::testing {
namespace {

// SetUp has to run before credit_order, which writes the ids of the two products into the sale
// lines.
class CreditRoutes : public LanRouteTest {
  protected:
    // A credit order owing `total`, with lines of 2 Bread and 1.5 Milk.
    std::string credit_order(const std::string& total, const std::string& status = "completed") {
        // The insert leaves amount_owed out, yet the debt starts at the total: an order of 100
        // that is paid 30 and 20 reads 50 further down.
        sql("INSERT INTO orders (date, payment_method, total_amount, subtotal, status) VALUES "
            "('2026-01-31', 'credit', " +
            total + ", " + total + ", '" + status + "')");
        // The highest id is that of the order just inserted, so this must follow the insert.
        // Dropping two characters removes the type prefix, which turns i:7 into 7.
        const std::string id = value("SELECT MAX(id) FROM orders").substr(2);
        for (const auto& [item, quantity] : {std::pair{bread, "2"}, std::pair{milk, "1.5"}}) {
            sql("INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, "
                "payment_method, order_id) VALUES (" +
                item + ", '2026-01-31', " + quantity + ", 1, 1, 'credit', " + id + ")");
        }
        return id;
    }
    void SetUp() override {
        LanRouteTest::SetUp();
        bread = ok("POST", "/api/items", R"({"name":"Bread"})")["id"].dump();
        milk = ok("POST", "/api/items", R"({"name":"Milk"})")["id"].dump();
    }
    // Product ids as text, ready to be joined into SQL.
    std::string bread, milk;
};

TEST_F(CreditRoutes, PaymentsSettleAtTheCentAndRefuseWithTheTerminalsTexts) {
    const std::string owed = credit_order("100");
    // The total carries a tiny binary excess, which a payment of 0.3 must settle all the same.
    const std::string tiny = credit_order("0.30000000000000004");
    const std::string returned = credit_order("10", "returned");
    const std::string partial = "/api/credit/orders/" + owed + "/pay-partial";
    // The rows build on each other: 100 less 30 leaves 70, less 20 leaves 50, so 50.01 is a cent
    // too much. An unknown order answers 404 even for amount 0, so the order is looked up before
    // the amount's range is checked. The payment that settles the tiny order answers without a
    // remaining field, and the next one finds the order already paid.
    std::vector<RouteCase> cases = {
        {"POST",
         partial,
         R"({"amount":30})",
         200,
         {{"amount_paid", 30.0}, {"remaining", 70.0}, {"success", true}}},
        {"POST",
         partial,
         R"({"amount":20})",
         200,
         {{"amount_paid", 20.0}, {"remaining", 50.0}, {"success", true}}},
        {"POST",
         partial,
         R"({"amount":50.01})",
         400,
         {{"error", "Payment amount cannot exceed credit amount"}}},
        {"POST",
         "/api/credit/orders/999/pay-partial",
         R"({"amount":0})",
         404,
         {{"error", "Order not found"}}},
        {"POST", "/api/credit/orders/999/pay-full", "{}", 404, {{"error", "Order not found"}}},
        {"POST",
         "/api/credit/orders/" + returned + "/pay-full",
         "{}",
         400,
         {{"error", "This order is not a credit order"}}},
        {"POST",
         "/api/credit/orders/" + tiny + "/pay-partial",
         R"({"amount":0.3})",
         200,
         {{"amount_paid", 0.3}, {"success", true}}},
        {"POST",
         "/api/credit/orders/" + tiny + "/pay-full",
         "{}",
         400,
         {{"error", "This order is already paid"}}},
        {"POST", "/api/credit/orders/abc/pay-full", "{}", 400,
         "Invalid URL: Cannot parse a path segment"},
    };
    for (const char* amount : {"0", "-5"}) {
        cases.push_back({"POST",
                         partial,
                         std::string(R"({"amount":)") + amount + "}",
                         400,
                         {{"error", "Payment amount must be greater than 0"}}});
    }
    const std::string overlong_key = '"' + std::string(129, 'k') + '"';
    // The keys are pasted in as raw JSON: a number, an empty string, and a string of 129
    // characters that brings its own quotes.
    for (const std::string& key : {std::string("5"), std::string(R"("")"), overlong_key}) {
        cases.push_back({"POST",
                         partial,
                         R"({"amount":1,"payment_key":)" + key + "}",
                         400,
                         {{"error", "Invalid payment key"}}});
    }
    // A missing or non-numeric amount is refused before the order is looked up, so order 999 gets
    // 400 here and not the 404 it gets for amount 0.
    for (const char* body : {R"({"amount":"30"})", R"({"amount":null})", "{}"}) {
        cases.push_back({"POST", partial, body, 400, {{"error", "amount required"}}});
        cases.push_back({"POST",
                         "/api/credit/orders/999/pay-partial",
                         body,
                         400,
                         {{"error", "amount required"}}});
    }
    expect_cases(cases);
    // Only the 30 and the 20 came off; the refusals left the debt alone.
    EXPECT_EQ(value("SELECT amount_owed FROM orders WHERE id = " + owed), "r:50");
    // Joining with text in SQL turns the number into 0.0 and the result into text, hence the t
    // prefix. The tiny excess is gone, not stored as a remainder.
    EXPECT_EQ(value("SELECT payment_method || ' ' || amount_owed FROM orders WHERE id = " + tiny),
              "t:credit 0.0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM sales WHERE payment_method = 'cash'"), "i:0");
    // The three accepted payments, 30, 20 and 0.3, make 50.3.
    EXPECT_EQ(value("SELECT SUM(amount) FROM cash_flow WHERE category = 'Credit Payment'"),
              "r:50.3");
}

TEST_F(CreditRoutes, AFullPaymentSettlesTheOrderAndKeepsItACreditSale) {
    const std::string id = credit_order("150");
    expect_cases({{"POST",
                   "/api/credit/orders/" + id + "/pay-full",
                   "{}",
                   200,
                   {{"amount_paid", 150.0}, {"success", true}}}});
    EXPECT_EQ(value("SELECT notes FROM orders WHERE id = " + id), "t:Credit paid in full");
    EXPECT_EQ(value("SELECT payment_method || ' ' || amount_owed FROM orders WHERE id = " + id),
              "t:credit 0.0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM sales WHERE payment_method = 'credit'"), "i:2");
    EXPECT_EQ(value("SELECT amount FROM cash_flow WHERE type = 'IN'"), "r:150");
    // The description takes its quantities from the sale lines and prints 2 without decimals but
    // keeps 1.5.
    EXPECT_EQ(value("SELECT description FROM cash_flow"),
              "t:Credit payment for Order #" + id + ": Bread x2, Milk x1.5");
}

TEST_F(CreditRoutes, OneKeySentAgainOrByEightTillsAtOncePaysOnce) {
    const std::string id = credit_order("100");
    const std::string partial = "/api/credit/orders/" + id + "/pay-partial";
    const std::string body = R"({"amount":30,"payment_key":"till-1-payment-7"})";
    // Debt, number of cash rows and number of stored keys in one string, such as 70.0 1 1. The
    // debt is read without naming an order, so this test must keep to a single one.
    const auto stored = [&] {
        return value(
            "SELECT (SELECT amount_owed FROM orders) || ' ' || (SELECT COUNT(*) FROM "
            "cash_flow) || ' ' || (SELECT COUNT(*) FROM payment_keys)");
    };
    // This send stores the key, so the eight threads below all repeat a payment already made.
    const RouteAnswer first = request("POST", partial, body);
    EXPECT_EQ(first.value(), json({{"amount_paid", 30.0}, {"remaining", 70.0}, {"success", true}}));
    std::vector<std::future<RouteAnswer>> sends;
    for (int i = 0; i < 8; ++i) {
        sends.push_back(
            std::async(std::launch::async, [&] { return request("POST", partial, body); }));
    }
    // A set keeps one copy of equal bodies, so a size of 1 after ten sends means that all of them
    // got the same bytes.
    std::set<std::string> answers = {first.body};
    for (auto& send : sends) {
        const RouteAnswer answer = send.get();
        EXPECT_EQ(answer.status, 200) << answer.body;
        answers.insert(answer.body);
    }
    answers.insert(request("POST", partial, body).body);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(stored(), "t:70.0 1 1");

    // Without a key, each payment is paid.
    for (int i = 0; i < 2; ++i) ok("POST", partial, R"({"amount":30})");
    // Two payments of 30 take the debt from 70 to 10 and add two cash rows, but no key.
    EXPECT_EQ(stored(), "t:10.0 3 1");
    // A full payment sent again after it settled the order answers it, not a refusal.
    const std::string full = R"({"payment_key":"till-1-payment-8"})";
    // By the second turn nothing is owed, so the answer of 10 has to come from the stored payment
    // and not from the order.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ok("POST", "/api/credit/orders/" + id + "/pay-full", full),
                  json({{"amount_paid", 10.0}, {"success", true}}));
    }
    EXPECT_EQ(value("SELECT payment_method FROM orders"), "t:credit");
    // The last 10 was sent twice but added one cash row and one key.
    EXPECT_EQ(stored(), "t:0.0 4 2");
}

// A payment key sent again with another amount or to another order is refused with the
// terminal's words, naming the payment it was stored with, and writes nothing.
TEST_F(CreditRoutes, AKeySentAgainWithAnotherAmountOrOrderAnswers400AndWritesNothing) {
    const std::string id = credit_order("100");
    const std::string other = credit_order("50");
    const auto path = [](const std::string& order, const char* kind) {
        return "/api/credit/orders/" + order + "/" + kind;
    };
    const json first = ok("POST", path(id, "pay-partial"), R"({"amount":30,"payment_key":"k-1"})");
    const auto before = full_dump(harness.pool());
    const std::string refusal = "This payment was already stored as a payment of 30 on order #" +
                                id + "; its amount or order has changed since";
    // Under a new key each of these could be paid, as 70 is still owed on the first order and 50
    // on the other, so only the clash with k-1 can refuse them. The full payment clashes because
    // it would pay 70, not 30.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {path(id, "pay-partial"), R"({"amount":25,"payment_key":"k-1"})"},
        {path(other, "pay-partial"), R"({"amount":30,"payment_key":"k-1"})"},
        {path(id, "pay-full"), R"({"payment_key":"k-1"})"},
    };
    for (const auto& [route, body] : cases) {
        SCOPED_TRACE(route + " " + body);
        const RouteAnswer answer = request("POST", route, body);
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(answer.value(), json({{"error", refusal}}));
        EXPECT_EQ(full_dump(harness.pool()), before);
    }
    // The refusals must not spoil the key: the original request still gets its first answer.
    EXPECT_EQ(ok("POST", path(id, "pay-partial"), R"({"amount":30,"payment_key":"k-1"})"), first);
    EXPECT_EQ(full_dump(harness.pool()), before);
}

TEST_F(CreditRoutes, ReadsCountOutstandingCreditAndAnswer500WhenTheyFail) {
    const std::string first = credit_order("100");
    credit_order("50");
    credit_order("10", "returned");
    const std::string ann =
        ok("POST", "/api/customers", R"({"name":"Ann","phone":"1"})")["id"].dump();
    sql("UPDATE orders SET customer_id = " + ann + " WHERE id = " + first);
    ok("POST", "/api/credit/orders/" + first + "/pay-partial", R"({"amount":30})");
    // The returned order counts in neither report. The balance is the 70 left after the payment
    // plus 50, while the summary counts only the order that has a customer and so shows 70.
    expect_cases({
        {"GET",
         "/api/credit/total-balance",
         "",
         200,
         {{"credit_count", 2}, {"total_credit", 120.0}}},
        {"GET",
         "/api/credit/summary",
         "",
         200,
         {{"customers_with_credit", 1}, {"total_credit", 70.0}, {"total_credit_orders", 1}},
         true},
    });
    const json orders = ok("GET", "/api/credit/orders");
    ASSERT_EQ(orders.size(), 2u);
    // The later order comes first, and as it has no customer its phone is null.
    EXPECT_EQ(orders[1]["customer_name"], "Ann");
    EXPECT_EQ(orders[0]["customer_phone"], nullptr);
    // Without the table the queries fail, and the routes must say so instead of answering zero or
    // an empty list.
    sql("ALTER TABLE orders RENAME TO gone");
    for (const char* path :
         {"/api/credit/total-balance", "/api/credit/summary", "/api/credit/orders"})
        EXPECT_EQ(request("GET", path).status, 500) << path;
}

TEST_F(CreditRoutes, APaymentTheDatabaseFailsAnswers500AndWritesNothing) {
    const std::string id = credit_order("100");
    // Only the cash_flow insert is stopped, so anything a payment wrote before it must be rolled
    // back for the two dumps to match.
    sql("CREATE TRIGGER no_cash BEFORE INSERT ON cash_flow "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    const auto before = full_dump(harness.pool());
    for (const auto& [route, body] :
         {std::pair{"pay-partial", R"({"amount":30})"}, std::pair{"pay-full", "{}"}}) {
        const RouteAnswer answer =
            request("POST", "/api/credit/orders/" + id + "/" + route, body);
        EXPECT_EQ(answer.status, 500) << route << ": " << answer.body;
    }
    EXPECT_EQ(full_dump(harness.pool()), before);
}

}  // namespace
}  // namespace tillora::testing
