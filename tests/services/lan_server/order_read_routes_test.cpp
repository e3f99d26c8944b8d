/*
 * Checks how orders are read, listed, deleted and given another payment method through the LAN
 * routes. SetUp stocks two products, order() writes a two-line order of them through the same
 * routes, and the tests compare the answers with fixed values, with the tables read by SQL, or
 * with what the terminal's own command returns for the same data. Several tests first change the
 * tables directly to set a common moment, a status or a failure.
 */
#include <fmt/format.h>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

class OrderReadRoutes : public LanRouteTest {
  protected:
    void SetUp() override {
        LanRouteTest::SetUp();
        // Flour is created first and so has the lower id, while order() lists Salt first; lines
        // sorted by product would therefore show up as a wrong order.
        flour = product(R"({"name":"Flour","cost_price":1})");
        salt = product(R"({"name":"Salt"})");
    }
    std::string product(const std::string& body) {
        // The id is kept as the text of its JSON number, which fits both a path and a request
        // body.
        const std::string id = ok("POST", "/api/items", body)["id"].dump();
        ok("PATCH", "/api/items/" + id + "/stock", R"({"quantity":50})");
        return id;
    }
    // An order of 2026-03-01: Salt, then Flour at a tenth off, with the given further keys.
    std::string order(const std::string& more = "") {
        // Salt is 1 x 2 = 2 and Flour 2 x 3 = 6 less a tenth = 5.40, so an order without taxes
        // comes to 7.40. `more` follows the items array directly and must begin with a comma.
        return ok("POST", "/api/orders",
                  fmt::format(R"({{"date":"2026-03-01","items":[{{"item_id":{},"quantity":1,)"
                              R"("selling_price":2}},{{"item_id":{},"quantity":2,)"
                              R"("selling_price":3,"itemDiscount":10}}]{}}})",
                              salt, flour, more))["id"]
            .dump();
    }
    static std::vector<json> column(const json& rows, const std::string& key) {
        std::vector<json> values;
        // Each row has to hold `key`, because operator[] on a const json object needs an existing
        // member.
        for (const json& row : rows) values.push_back(row[key]);
        return values;
    }
    std::string flour;
    std::string salt;
};

TEST_F(OrderReadRoutes, AnOrderIsAnsweredWithItsCustomerLinesAndTaxesInTheirWrittenOrder) {
    const std::string customer =
        ok("POST", "/api/customers", R"({"name":"Ann","phone":"555"})")["id"].dump();
    // B is written before A, so taxes sorted by name would fail the comparison below.
    const std::string id = order(R"(,"customer_id":)" + customer +
                                 R"(,"taxes":[{"name":"B","rate":5},{"name":"A","rate":10}])");
    const json whole = ok("GET", "/api/orders/" + id + "/with-items");
    EXPECT_EQ(whole["customer_name"], "Ann");
    EXPECT_EQ(whole["customer_phone"], "555");
    EXPECT_EQ(column(whole["items"], "item_name"), (std::vector<json>{"Salt", "Flour"}));
    EXPECT_EQ(column(whole["items"], "item_discount"), (std::vector<json>{0.0, 10.0}));
    EXPECT_EQ(column(whole["taxes"], "tax_name"), (std::vector<json>{"B", "A"}));
    EXPECT_EQ(ok("GET", "/api/orders/" + id + "/items"), whole["items"]);

    json single = ok("GET", "/api/orders/" + id);
    // The phone must be absent before it is added. With the phone, the items and the taxes filled
    // in, the plain order has to equal the whole one, so a difference in any other field fails.
    EXPECT_FALSE(single.contains("customer_phone"));
    single["customer_phone"] = "555";
    single["items"] = whole["items"];
    single["taxes"] = whole["taxes"];
    EXPECT_EQ(single, whole);

    // An id that is a number but has no order, even a negative one, answers 200 with null or an
    // empty list; a segment that is not a whole number, such as 7a or 7.0, answers 400.
    expect_cases({
        {"GET", "/api/orders/999", "", 200, nullptr},
        {"GET", "/api/orders/-1/with-items", "", 200, nullptr},
        {"GET", "/api/orders/999/items", "", 200, json::array()},
        {"GET", "/api/orders/7a", "", 400, "Invalid URL: Cannot parse a path segment"},
        {"GET", "/api/orders/7.0/with-items", "", 400, "Invalid URL: Cannot parse a path segment"},
    });
}

TEST_F(OrderReadRoutes, TheOrderStoredUnderACheckoutKeyIsNamedAndNothingIsWritten) {
    // The key holds a space and a slash, so it is found only if %2F is decoded without splitting
    // the path into another segment.
    const std::string id = order(R"(,"order_key":"till 2/a")");
    const std::string books =
        "SELECT (SELECT COUNT(*) FROM orders) || ' ' || (SELECT "
        "group_concat(current_quantity) FROM stock)";
    const std::string before = value(books);
    // "till 2" is only the beginning of the stored key and must not match. A key of 128 characters
    // is merely unknown, while one of 129 and an empty one are refused.
    expect_cases({
        {"GET", "/api/order-keys/till%202%2Fa", "", 200, {{"order_id", std::stoll(id)}}},
        {"GET", "/api/order-keys/till%202%2Fb", "", 200, nullptr},
        {"GET", "/api/order-keys/till%202", "", 200, nullptr},
        {"GET", "/api/order-keys/" + std::string(128, 'k'), "", 200, nullptr},
        {"GET",
         "/api/order-keys/" + std::string(129, 'k'),
         "",
         400,
         {{"error", "Invalid order key"}}},
        {"GET", "/api/order-keys/", "", 400, {{"error", "Invalid order key"}}},
    });
    EXPECT_EQ(value(books), before);
}

TEST_F(OrderReadRoutes, OrdersOfOneMomentComeNewestIdFirstAndStatsLeaveReturnsOut) {
    // A braced list is evaluated from left to right, so the ids rise in the order written here.
    const std::vector<std::string> ids = {order(), order(R"(,"payment_method":"credit")"), order()};
    // With one moment for all three, only the id is left to decide their order.
    sql("UPDATE orders SET created_at = '2026-03-01 10:00:00'");
    sql("UPDATE orders SET status = 'returned' WHERE id = " + ids[0]);
    sql("UPDATE orders SET status = 'partial_return' WHERE id = " + ids[1]);
    const std::vector<json> newest_first = {std::stoll(ids[2]), std::stoll(ids[1]),
                                            std::stoll(ids[0])};
    EXPECT_EQ(column(ok("GET", "/api/orders/date/2026-03-01"), "id"), newest_first);
    const json range = ok("GET", "/api/orders/range?start=2026-03-01&end=2026-03-01");
    EXPECT_EQ(column(range, "id"), newest_first);
    EXPECT_EQ(column(range, "item_discounts_count"), (std::vector<json>{1, 1, 1}));
    // A malformed date or a missing bound matches nothing and answers an empty list, while a bound
    // given twice is an error. The day's total is 3 x 7.40 = 22.20: the returned order leaves the
    // count but not the total.
    expect_cases({
        {"GET", "/api/orders/date/01-03-2026", "", 200, json::array()},
        {"GET", "/api/orders/range?end=2026-02-28", "", 200, json::array()},
        {"GET", "/api/orders/range?start=2026-03-01", "", 200, json::array()},
        {"GET", "/api/orders/range?start=a&start=b", "", 400,
         "Failed to deserialize query string: duplicate field `start`"},
        // The count leaves the returned order out; the total is the day's net sales, which only
        // a return's refund lowers, on its own day.
        {"GET", "/api/orders/stats/2026-03-01", "", 200, {{"count", 2}, {"total", 22.2}}},
        {"GET", "/api/orders/stats/2026-03-02", "", 200, {{"count", 0}, {"total", 0.0}}},
    });
}

TEST_F(OrderReadRoutes, AFailedReadAnswers500InsteadOfAnOrderWithoutItsParts) {
    const std::string id = order();
    // The order itself can still be read, so only the read of its taxes fails, and that has to
    // turn the whole answer into an error.
    sql("DROP TABLE order_taxes");
    const RouteAnswer answer = request("GET", "/api/orders/" + id + "/with-items");
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(
        answer.value(),
        json({{"error", "error returned from database: (code: 1) no such table: order_taxes"}}));
}

TEST_F(OrderReadRoutes, ARefusedDeletionPutsNothingBackAndTheMethodFollowsItsKeys) {
    const std::string id = order(R"(,"taxes":[{"name":"T","rate":10}])");
    // One line of text holds the counts of orders, sales and taxes, the stock by product id and
    // the count of cash-book rows, so a single comparison covers all that a deletion could touch.
    const auto state = [&] {
        return value(
            "SELECT (SELECT COUNT(*) FROM orders) || ' ' || (SELECT COUNT(*) FROM sales) "
            "|| ' ' || (SELECT COUNT(*) FROM order_taxes) || ' ' || (SELECT "
            "group_concat(current_quantity, ',') FROM (SELECT current_quantity FROM stock ORDER BY "
            "item_id)) || ' ' || (SELECT COUNT(*) "
            "FROM cash_flow)");
    };
    // This return is what makes the deletion fail; once it is removed, the same request succeeds.
    sql("INSERT INTO returns (order_id, return_date, return_type, total_amount) VALUES (" + id +
        ", '2026-03-01', 'partial', 0)");
    EXPECT_EQ(request("DELETE", "/api/orders/" + id).status, 500);
    // Flour stands at 50 - 2 = 48 and Salt at 50 - 1 = 49, as the order left them: the refused
    // deletion kept no part of its work.
    EXPECT_EQ(state(), "t:1 2 1 48.0,49.0 1");
    sql("DELETE FROM returns");
    expect_cases({
        {"DELETE", "/api/orders/" + id, "", 200, {{"success", true}}},
        {"DELETE", "/api/orders/999", "", 200, {{"success", true}}},
    });
    // The deletion took the lines and taxes along and gave the stock back, the cash-book count
    // stayed at 1, and the unknown id 999 changed nothing.
    EXPECT_EQ(state(), "t:0 0 0 50.0,50.0 1");

    const std::string paid = order();
    // paymentMethod wins when it is text; a number there is passed over for payment_method, and
    // with neither key the method is cash.
    const std::vector<std::pair<std::string, std::string>> methods = {
        {"{}", "t:cash cash"},
        {R"({"paymentMethod":"online"})", "t:online online"},
        {R"({"paymentMethod":3,"payment_method":"credit"})", "t:credit credit"},
        {R"({"paymentMethod":"online","payment_method":"credit"})", "t:online online"},
    };
    for (const auto& [body, stored] : methods) {
        SCOPED_TRACE(body);
        EXPECT_EQ(ok("PATCH", "/api/orders/" + paid + "/payment", body), json({{"success", true}}));
        // The query names no order, which works because `paid` is the only one left. DISTINCT
        // folds the two lines into one word only if both took the new method.
        EXPECT_EQ(value("SELECT (SELECT payment_method FROM orders) || ' ' || (SELECT "
                        "group_concat(DISTINCT payment_method) FROM sales)"),
                  stored);
    }
}

// A client till reads the orders and the lines of an order as its own terminal's commands do:
// with the customer's phone and the discounted-line count in a day's list, newest id first among
// orders of one moment, and the lines with their products.
TEST_F(OrderReadRoutes, AClientReadsTheOrdersAndLinesItsOwnTerminalsCommandsRead) {
    const std::string customer =
        ok("POST", "/api/customers", R"({"name":"Ann","phone":"555"})")["id"].dump();
    const std::string id =
        order(R"(,"customer_id":)" + customer + R"(,"taxes":[{"name":"T","rate":5}])");
    // This later order has no customer. With equal moments it comes first by its higher id, which
    // puts Ann's order at day[1].
    order();
    sql("UPDATE orders SET created_at = '2026-03-01 10:00:00'");
    const json day = ok("GET", "/api/orders/date/2026-03-01");
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[1]["customer_phone"], "555");
    EXPECT_EQ(day[1]["item_discounts_count"], 1);
    EXPECT_EQ(day, harness.ok("orders_get_by_date", {{"date", "2026-03-01"}}));
    EXPECT_EQ(
        ok("GET", "/api/orders/range?start=2026-03-01&end=2026-03-01"),
        harness.ok("orders_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026-03-01"}}));
    const json order_id = std::stoll(id);
    EXPECT_EQ(ok("GET", "/api/orders/" + id + "/items"),
              harness.ok("orders_get_items", {{"id", order_id}}));
    EXPECT_EQ(ok("GET", "/api/orders/" + id + "/with-items"),
              harness.ok("orders_get_with_items", {{"id", order_id}}));
}

TEST_F(OrderReadRoutes, TheHistorysWindowIsTheCommandsAnswerAndRefusesWhatTheCommandRefuses) {
    // The second and fourth orders are paid online, so the filter below finds two of the four, and
    // offset 1 leaves one of them.
    for (int count = 0; count < 4; ++count) order(count % 2 ? R"(,"payment_method":"online")" : "");
    const std::string range = "/api/orders/window?start=2026-03-01&end=2026-03-01";
    const struct {
        const char* query;
        json args;
    } cases[] = {
        {"&offset=0&limit=500", {{"offset", 0}, {"limit", 500}}},
        // What a client terminal sends for the arguments it did not have.
        {"&payment_method=&customer=&sort=&direction=&offset=0&limit=2",
         {{"offset", 0}, {"limit", 2}}},
        {"&payment_method=online&sort=total_amount&direction=asc&offset=1&limit=5",
         {{"payment_method", "online"},
          {"sort", "total_amount"},
          {"direction", "asc"},
          {"offset", 1},
          {"limit", 5}}},
        {"&customer=walk-in&sort=id&offset=0&limit=3",
         {{"customer", "walk-in"}, {"sort", "id"}, {"offset", 0}, {"limit", 3}}},
    };
    for (const auto& c : cases) {
        json args = c.args;
        args["start"] = "2026-03-01";
        args["end"] = "2026-03-01";
        // The expected answer is the command's own, so this compares the two ways of asking; the
        // rows themselves are not spelled out here.
        EXPECT_EQ(ok("GET", range + c.query), harness.ok("orders_get_window", args)) << c.query;
    }
    // A limit of 500 passed above and 501 is refused. Refused values answer with an error object,
    // whereas a number that cannot be read answers with plain text, and a missing limit counts as
    // unreadable.
    expect_cases({
        {"GET",
         range + "&offset=0&limit=501",
         "",
         400,
         {{"error", "Invalid limit: 501 (expected 1 to 500)"}}},
        {"GET",
         range + "&offset=0&limit=5&sort=notes",
         "",
         400,
         {{"error",
           "Invalid sort: notes (expected date, id, created_at, customer_name, "
           "item_count, total_amount or payment_method)"}}},
        {"GET",
         range + "&offset=0&limit=5&customer=abc",
         "",
         400,
         {{"error", "Invalid customer filter: abc"}}},
        {"GET",
         "/api/orders/window?start=2026-03-01&end=x&offset=0&limit=5",
         "",
         400,
         {{"error", "Invalid date: x (expected YYYY-MM-DD)"}}},
        {"GET", range + "&offset=1.5&limit=5", "", 400,
         "Failed to deserialize query string: invalid integer `offset`"},
        {"GET", range + "&offset=0", "", 400,
         "Failed to deserialize query string: invalid integer `limit`"},
    });
}

}  // namespace
}  // namespace tillora::testing
