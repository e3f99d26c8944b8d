/*
 * Tests returning goods from an order over HTTP: previewing, storing, refusing and looking up
 * returns. The fixture sells two units of one item, and each test sends returns against that
 * order. A one-line picture of the returns, cash book, stock and order status shows whether a
 * request wrote anything. The last tests give returns the same time stamp to fix their order, and
 * compare the routes with the terminal's own commands.
 */
#include <fmt/format.h>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

class ReturnRoutes : public LanRouteTest {
  protected:
    // The base set-up comes first, since the requests below need the port and key it fills in. Ids
    // are kept as their JSON text, ready to be put into bodies, paths and SQL. Each item starts
    // with 10 in stock, so the order leaves 8 of Salt.
    void SetUp() override {
        LanRouteTest::SetUp();
        salt = ok("POST", "/api/items", R"({"name":"Salt"})")["id"].dump();
        flour = ok("POST", "/api/items", R"({"name":"Flour"})")["id"].dump();
        for (const std::string& id : {salt, flour})
            ok("PATCH", "/api/items/" + id + "/stock", R"({"quantity":10})");
        // Two of Salt at 5, paid in cash, with a tax of 10%.
        order = ok("POST", "/api/orders",
                   fmt::format(R"({{"date":"2026-03-01","taxes":[{{"name":"T","rate":10}}],)"
                               R"("items":[{{"item_id":{},"quantity":2,"selling_price":5}}]}})",
                               salt))["id"]
                    .dump();
    }
    // `figures` holds the JSON fields of the line without braces, and `more` holds further
    // top-level fields and must begin with a comma. The name sent is "Salt" whichever item is
    // given, so a line for Flour carries a wrong name on purpose.
    std::string body(const std::string& item, const std::string& figures,
                     const std::string& more = "") const {
        return R"({"order_id":)" + order + R"(,"items":[{"item_id":)" + item +
               R"(,"item_name":"Salt",)" + figures + "}]" + more + "}";
    }
    // A line without `item_name`, as another client program may send it.
    std::string unnamed(const std::string& item, const std::string& figures) const {
        return R"({"order_id":)" + order + R"(,"items":[{"item_id":)" + item + "," + figures +
               "}]}";
    }
    // Gives the counts of returns, return lines and outgoing cash rows, then Salt's stock and the
    // order's status. After set-up it reads "t:0 0 0 8.0 completed", where "t:" marks a text
    // value. The status needs no filter because the fixture makes a single order.
    std::string stored() {
        return value(
            "SELECT (SELECT COUNT(*) FROM returns) || ' ' || (SELECT COUNT(*) FROM return_items) "
            "|| ' ' || (SELECT COUNT(*) FROM cash_flow WHERE type = 'OUT') || ' ' || (SELECT "
            "current_quantity FROM stock WHERE item_id = " +
            salt + ") || ' ' || (SELECT status FROM orders)");
    }
    std::string salt;
    std::string flour;
    std::string order;
};

TEST_F(ReturnRoutes, AReturnTheOrderCannotTakeBackAnswers400AndWritesNothing) {
    // An order id must be a JSON integer: both the string "1" and 1.0 count as missing. Quantities
    // are checked against the two units sold and prices against the 5 paid before tax. An item the
    // catalogue does not know is named by its number, as in "Item #999".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"order_id":"1","items":[]})", "order_id required"},
        {R"({"order_id":1.0,"items":[]})", "order_id required"},
        {R"({"order_id":)" + order + "}", "items required"},
        {R"({"order_id":)" + order + R"(,"items":[]})", "items required"},
        {R"({"order_id":999,"items":[{"item_id":1,"quantity":1,"unit_price":1}]})",
         "Order not found"},
        // The refusals name the product as the catalogue does, whatever name a peer sends.
        {body(flour, R"("quantity":1,"unit_price":5)"), "Flour is not part of Order #" + order},
        {body(salt, R"("quantity":3,"unit_price":5)"), "Cannot return 3 of Salt. Returnable: 2"},
        {unnamed(salt, R"("quantity":50,"unit_price":5)"),
         "Cannot return 50 of Salt. Returnable: 2"},
        {unnamed(salt, R"("quantity":1,"unit_price":6)"),
         "Cannot refund Salt at 6 per unit. Paid per unit: 5"},
        {unnamed(flour, R"("quantity":1,"unit_price":5)"), "Flour is not part of Order #" + order},
        {unnamed("999", R"("quantity":1,"unit_price":5)"),
         "Item #999 is not part of Order #" + order},
        {body(salt, R"("quantity":0,"unit_price":5)"), "Invalid quantity"},
        {body(salt, R"("quantity":1,"unit_price":6)"),
         "Cannot refund Salt at 6 per unit. Paid per unit: 5"},
    };
    // The preview refuses what the return refuses, in the same words.
    for (const char* path : {"/api/returns", "/api/returns/preview"}) {
        for (const auto& [sent, error] : cases) {
            // Names the path and the body in a failure, since the same checks run for each case on
            // both paths.
            SCOPED_TRACE(std::string(path) + " " + sent);
            const RouteAnswer answer = request("POST", path, sent);
            EXPECT_EQ(answer.status, 400) << answer.body;
            EXPECT_EQ(answer.value(), json({{"error", error}}));
        }
    }
    // Checked once after both rounds, so a write by any of the refused requests would show here.
    EXPECT_EQ(stored(), "t:0 0 0 8.0 completed");
}

TEST_F(ReturnRoutes, APreviewAnswersTheRefundThatTheReturnThenMakesAndWritesNothing) {
    // The same body goes to the preview and to the return, so their totals can be compared.
    const std::string sent = body(salt, R"("quantity":1,"unit_price":5)");
    const json preview = ok("POST", "/api/returns/preview", sent);
    // One unit at 5 gives goods of 5.0; the order's 10% tax adds 0.5, which makes the total 5.5.
    EXPECT_EQ(preview, json::parse(R"({"goods":5.0,"items":[{"item_id":)" + salt +
                                   R"(,"quantity":1.0,"total_amount":5.0,"unit_price":5.0}],)"
                                   R"("taxes":[{"tax_name":"T","tax_amount":0.5,"tax_rate":10.0}],)"
                                   R"("total_amount":5.5})"));
    // This must come before the real return below, which does change these figures.
    EXPECT_EQ(stored(), "t:0 0 0 8.0 completed");
    EXPECT_EQ(ok("POST", "/api/returns", sent)["total_amount"], preview["total_amount"]);
}

TEST_F(ReturnRoutes, AReturnIsStoredWholeAndLaterReturnsTakeOnlyWhatIsLeft) {
    const json answer =
        ok("POST", "/api/returns",
           body(salt, R"("quantity":1,"unit_price":5)", R"(,"return_type":"partial")"));
    // The new id is taken from the answer itself, so the comparison fixes the other fields and
    // also rules out extra ones.
    EXPECT_EQ(answer,
              json({{"id", answer["id"]}, {"order_id", std::stoll(order)}, {"total_amount", 5.5}}));
    // One unit came back, so stock goes from 8 to 9, and the refund adds one outgoing cash row.
    EXPECT_EQ(stored(), "t:1 1 1 9.0 partial_return");
    // A reason left out is stored as empty text. A null would make the whole joined value null,
    // since SQL's || passes null on.
    EXPECT_EQ(value("SELECT reason || '|' || return_type FROM returns"), "t:|partial");
    // Two were sold and one is already back, so a second return of two exceeds the one that is
    // left.
    EXPECT_EQ(request("POST", "/api/returns", body(salt, R"("quantity":2,"unit_price":5)")).value(),
              json({{"error", "Cannot return 2 of Salt. Returnable: 1"}}));
    // This takes the last unit. The body names no return type, yet the order moves to "returned"
    // because nothing is left to give back.
    ok("POST", "/api/returns", body(salt, R"("quantity":1,"unit_price":5)"));
    EXPECT_EQ(stored(), "t:2 2 2 10.0 returned");
}

TEST_F(ReturnRoutes, LookupsAnswerTheNewestReturnFirstWithItsLinesOrA500) {
    const std::string first =
        ok("POST", "/api/returns",
           body(salt, R"("quantity":1,"unit_price":5)", R"(,"return_type":"partial")"))["id"]
            .dump();
    const std::string second =
        ok("POST", "/api/returns", body(salt, R"("quantity":1,"unit_price":5)"))["id"].dump();
    // With equal times the id alone has to decide the order, so the second return must come first.
    sql("UPDATE returns SET created_at = '2026-03-01 10:00:00'");
    const json returns = ok("GET", "/api/returns/order/" + order);
    ASSERT_EQ(returns.size(), 2u);
    EXPECT_EQ(returns[0]["id"].dump() + " " + returns[1]["id"].dump(), second + " " + first);
    const json newest = ok("GET", "/api/returns/" + second);
    EXPECT_EQ(newest["total_amount"], 5.5);
    ASSERT_EQ(newest["items"].size(), 1u);
    EXPECT_EQ(newest["items"][0]["item_name"], "Salt");
    // The returned items count goods only, 2 x 5 = 10.0, while the order status includes tax, 2 x
    // 5.5 = 11.0. Unknown ids answer 200 with zeros, null or an empty list. Without an id after
    // it, "order" stands in the place of a return id and cannot be read as one.
    expect_cases({
        {"GET", "/api/returns/order/" + order + "/returned-items", "", 200,
         json::array({{{"item_id", std::stoll(salt)},
                       {"item_name", "Salt"},
                       {"returned_quantity", 2.0},
                       {"returned_amount", 10.0}}})},
        {"GET",
         "/api/returns/order-status/" + order,
         "",
         200,
         {{"order_total", 11.0}, {"returned_amount", 11.0}}},
        {"GET",
         "/api/returns/order-status/999",
         "",
         200,
         {{"order_total", 0.0}, {"returned_amount", 0.0}}},
        {"GET", "/api/returns/999", "", 200, nullptr},
        {"GET", "/api/returns/order/999", "", 200, json::array()},
        {"GET", "/api/returns/order", "", 400, "Invalid URL: Cannot parse a path segment"},
    });
    // Without the table of lines the lookup must fail and not answer a return that seems to have
    // no items.
    sql("DROP TABLE return_items");
    EXPECT_EQ(request("GET", "/api/returns/" + second).status, 500);
}

// A client till reads an order's returns as its own terminal's commands do: each with the summary
// of its lines, newest id first among returns of one moment, and one return with its lines.
TEST_F(ReturnRoutes, AClientReadsAnOrdersReturnsAsItsOwnTerminalsCommandsDo) {
    ok("POST", "/api/returns", body(salt, R"("quantity":1,"unit_price":5)"));
    const std::string second =
        ok("POST", "/api/returns", body(salt, R"("quantity":1,"unit_price":5)"))["id"].dump();
    // Equal times make the order depend on the ids, so the route and the command must break the
    // tie alike.
    sql("UPDATE returns SET created_at = '2026-03-01 10:00:00'");
    // The commands take the id as a number, whereas the fixture keeps it as text for paths.
    const json order_id = std::stoll(order);
    const json returns = ok("GET", "/api/returns/order/" + order);
    ASSERT_EQ(returns.size(), 2u);
    EXPECT_EQ(returns[0]["items_summary"], "Salt x1.0");
    EXPECT_EQ(returns, harness.ok("returns_get_by_order_id", {{"orderId", order_id}}));
    EXPECT_EQ(ok("GET", "/api/returns/order/" + order + "/returned-items"),
              harness.ok("returns_get_returned_items", {{"orderId", order_id}}));
    EXPECT_EQ(ok("GET", "/api/returns/" + second),
              harness.ok("returns_get_with_items", {{"returnId", std::stoll(second)}}));
}

}  // namespace
}  // namespace tillora::testing
