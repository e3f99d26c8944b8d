/*
 * Checks how the customer routes create, change, delete, search and total up customers, reading
 * the tables after the requests. What a route does not check itself falls to the database's
 * constraints, whose refusals come out as 500 with the database's code, while the delete route's
 * own refusals are 400 with a plain message. Credit figures come from the orders, which are
 * inserted by SQL so that a test can choose their status and time.
 */
#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

class CustomerRoutes : public LanRouteTest {
  protected:
    // The id is returned as text, fit for both a path and SQL.
    std::string create(const std::string& body) {
        return ok("POST", "/api/customers", body)["id"].dump();
    }
    // Keeps the order of the answer, so callers can check sorting as well as content.
    std::vector<std::string> names(const std::string& path) {
        std::vector<std::string> found;
        for (const json& row : ok("GET", path)) found.push_back(row["name"]);
        return found;
    }
};

TEST_F(CustomerRoutes, TheSchemaIsTheOnlyGuardAndItsRefusalsCarryTheirCodes) {
    const std::string id = create(R"({"name":" Ann ","phone":"1"})");
    // A number passes as a name and comes back as a number, but a phone used twice or left out is
    // stopped by the table. Ann can be saved again with her own phone, since a row does not clash
    // with itself. Updating the unknown 999 answers success, and reading it answers null, not 404.
    expect_cases({
        {"POST",
         "/api/customers",
         R"({"name":5,"phone":"2"})",
         200,
         {{"address", nullptr}, {"name", 5}, {"phone", "2"}},
         true},
        {"POST",
         "/api/customers",
         R"({"name":"B","phone":"1"})",
         500,
         {{"error",
           "error returned from database: (code: 2067) UNIQUE constraint failed: "
           "customers.phone"}}},
        {"POST",
         "/api/customers",
         R"({"name":"B"})",
         500,
         {{"error",
           "error returned from database: (code: 1299) NOT NULL constraint failed: "
           "customers.phone"}}},
        {"PUT", "/api/customers/" + id, R"({"name":"Ann","phone":"1"})", 200, {{"success", true}}},
        {"PUT", "/api/customers/999", R"({"name":"X","phone":"9"})", 200, {{"success", true}}},
        {"GET", "/api/customers/999", "", 200, nullptr},
        {"GET", "/api/customers/abc", "", 400, "Invalid URL: Cannot parse a path segment"},
        {"GET", "/api/customers/abc/order-count", "", 400,
         "Invalid URL: Cannot parse a path segment"},
    });
    EXPECT_EQ(ok("GET", "/api/customers/" + id)["address"], nullptr);
    // The two are Ann and the customer named 5; the refused creates and the update of 999 added no
    // row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM customers"), "i:2");
    // This order has no sale lines and no credit owed, so the delete route's own checks let it
    // pass and the foreign key stops the delete.
    sql("INSERT INTO orders (date, customer_id) VALUES ('2026-01-31', " + id + ")");
    expect_cases({
        {"DELETE",
         "/api/customers/" + id,
         "",
         500,
         {{"error", "error returned from database: (code: 787) FOREIGN KEY constraint failed"}}},
        {"DELETE", "/api/customers/999", "", 200, {{"success", true}}},
    });
    // Orders go first: with foreign keys on, SQLite deletes a table's rows before dropping it, and
    // an order pointing at Ann would make the drop fail.
    sql("DELETE FROM orders");
    sql("DROP TABLE customers");
    expect_cases(
        {{"GET",
          "/api/customers",
          "",
          500,
          {{"error", "error returned from database: (code: 1) no such table: customers"}}}});
}

// A client till deletes through the route: it keeps a customer with sales lines, or with a credit
// order still owed, as the terminal's own command does, and says so in the command's words.
TEST_F(CustomerRoutes, ADeleteKeepsACustomerWithSalesOrCreditOwed) {
    struct Case {
        const char* label;
        std::vector<std::string> setup;  // for customer 1, after its order 1 of the day
        int status;
        json answer;
        const char* customers_left;
    };
    // Refers to item 1, customer 1 and order 1, which is why the rows below are inserted with
    // fixed ids.
    const std::string sale_line =
        "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, customer_id, "
        "order_id) VALUES (1, '2026-01-31', 1, 5, 5, 1, 1)";
    // One cent owed keeps the customer even without sale lines. The last case removes the order as
    // well, because the foreign key would block the delete while an order still points at the
    // customer.
    const Case cases[] = {
        {"two sale lines",
         {sale_line, sale_line},
         400,
         {{"error", "Cannot delete customer with 2 sales record(s). Set to inactive instead."}},
         "i:1"},
        {"credit owed a cent, lines gone",
         {"UPDATE orders SET payment_method = 'credit', total_amount = 5, amount_owed = 0.01"},
         400,
         {{"error",
           "Cannot delete customer with 1 unpaid credit order(s). Set to inactive instead."}},
         "i:1"},
        {"credit settled, order gone",
         {"UPDATE orders SET payment_method = 'credit', total_amount = 5, amount_owed = 0.004",
          "DELETE FROM orders"},
         200,
         {{"success", true}},
         "i:0"},
    };
    sql("INSERT INTO items (id, name, category) VALUES (1, 'Bread', 'Bakery')");
    for (const Case& c : cases) {
        // Orders go before customers, or the foreign key would refuse the clean-up.
        sql("DELETE FROM sales");
        sql("DELETE FROM orders");
        sql("DELETE FROM customers");
        sql("INSERT INTO customers (id, name, phone) VALUES (1, 'Ann', '1')");
        sql("INSERT INTO orders (id, date, customer_id) VALUES (1, '2026-01-31', 1)");
        for (const std::string& statement : c.setup) sql(statement);
        // Counted after the setup, so it is 1 in the first two cases and 0 in the last; the
        // request must leave it unchanged.
        const std::string orders_before = value("SELECT COUNT(*) FROM orders");
        expect_cases({{"DELETE", "/api/customers/1", "", c.status, c.answer}});
        EXPECT_EQ(value("SELECT COUNT(*) FROM customers"), c.customers_left) << c.label;
        EXPECT_EQ(value("SELECT COUNT(*) FROM orders"), orders_before) << c.label;
    }
}

TEST_F(CustomerRoutes, SearchAndListsSortByBytesAndMatchEveryStatus) {
    create(R"({"name":"aa","phone":"100"})");
    const std::string zz = create(R"({"name":"ZZ","phone":"200"})");
    create(R"({"name":"AB","phone":""})");
    // ZZ turns inactive, so it leaves the active list but stays in the full list and in search.
    ok("PATCH", "/api/customers/" + zz + "/toggle-status", "{}");
    EXPECT_EQ(names("/api/customers"), (std::vector<std::string>{"AB", "ZZ", "aa"}));
    EXPECT_EQ(names("/api/customers/active"), (std::vector<std::string>{"AB", "aa"}));
    EXPECT_EQ(names("/api/customers/search"), (std::vector<std::string>{"AB", "ZZ", "aa"}));
    // Search ignores the case of letters, so ab finds AB.
    EXPECT_EQ(names("/api/customers/search?q=ab"), (std::vector<std::string>{"AB"}));
    // The underscore acts as a wildcard for one character, so it matches all three customers
    // though none contains it. The unknown x is ignored.
    EXPECT_EQ(names("/api/customers/search?q=_&x=1"), (std::vector<std::string>{"AB", "ZZ", "aa"}));
    // Found by its phone, 200.
    EXPECT_EQ(names("/api/customers/search?q=20"), (std::vector<std::string>{"ZZ"}));
    EXPECT_EQ(request("GET", "/api/customers/search?q=a&q=b").status, 400);
    // An impossible date gives an empty list, not an error.
    EXPECT_EQ(names("/api/customers/date/2024-13-45"), std::vector<std::string>{});
    // The toggle is not a strict swap: a status that is neither active nor inactive becomes
    // active.
    sql("UPDATE customers SET status = 'odd' WHERE id = " + zz);
    ok("PATCH", "/api/customers/" + zz + "/toggle-status", "{}");
    EXPECT_EQ(value("SELECT status FROM customers WHERE id = " + zz), "t:active");
}

TEST_F(CustomerRoutes, CreditFiguresCountOnlyOpenCreditOrders) {
    const std::string id = create(R"({"name":"Debtor","phone":"1"})");
    const std::string other = create(R"({"name":"Paid","phone":"2"})");
    // The status is pasted in without quotes, so callers bring their own and can also pass NULL.
    const auto order = [this](const std::string& customer, const char* method, const char* status,
                              double total, const char* created) {
        sql(std::string("INSERT INTO orders (date, customer_id, payment_method, status, "
                        "total_amount, created_at) VALUES ('2026-01-31', ") +
            customer + ", '" + method + "', " + status + ", " + std::to_string(total) + ", '" +
            created + "')");
    };
    // Debtor's open credit is 100 + 50 = 150. The 70 with a null status counts as an order but not
    // as credit, and the other customer's cash and returned orders add no credit either.
    order(id, "credit", "'completed'", 100, "2026-01-30 09:00:00");
    order(id, "credit", "'completed'", 50, "2026-01-31 09:00:00");
    order(id, "credit", "NULL", 70, "2026-01-31 10:00:00");
    order(other, "cash", "'completed'", 20, "2026-01-31 09:00:00");
    order(other, "credit", "'returned'", 20, "2026-01-31 09:00:00");
    const json stats = ok("GET", "/api/customers/with-stats");
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0]["order_count"], 3);
    EXPECT_EQ(stats[0]["credit_balance"], 150.0);
    EXPECT_EQ(stats[1]["order_count"], 2);
    EXPECT_EQ(stats[1]["credit_balance"], 0);
    const json debtors = ok("GET", "/api/customers/with-credit");
    ASSERT_EQ(debtors.size(), 1u);
    EXPECT_EQ(debtors[0]["credit_orders_count"], 2);
    // The order with the null status is an hour later, so 09:00 shows that this date also skips
    // it.
    EXPECT_EQ(debtors[0]["last_credit_date"], "2026-01-31 09:00:00");
    expect_cases({
        {"GET",
         "/api/customers/" + id + "/credit-balance",
         "",
         200,
         {{"credit_count", 2}, {"total_credit", 150.0}}},
        {"GET",
         "/api/customers/" + other + "/credit-balance",
         "",
         200,
         {{"credit_count", 0}, {"total_credit", 0.0}}},
        {"GET", "/api/customers/999/credit-orders", "", 200, json::array()},
        {"GET", "/api/customers/" + id + "/order-count", "", 200, {{"count", 3}}},
        {"GET", "/api/customers/999/order-count", "", 200, {{"count", 0}}},
    });
    const json open = ok("GET", "/api/customers/" + id + "/credit-orders");
    ASSERT_EQ(open.size(), 2u);
    // Newest first: the 50 of the 31st comes ahead of the 100 of the 30th.
    EXPECT_EQ(open[0]["total_amount"], 50.0);
    EXPECT_EQ(open[0]["customer_name"], "Debtor");
}

}  // namespace
}  // namespace tillora::testing
