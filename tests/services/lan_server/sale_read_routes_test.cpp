/*
 * Tests the routes that read sale rows: by day, by range, by id and the last id. Rows are made by
 * posting orders, so each order line becomes one sale row. The tests then set one time stamp on
 * all rows, so that the listing order rests on the ids. Answers are checked against each other and
 * against the terminal's own command.
 */
#include <fmt/format.h>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using SaleReadRoutes = LanRouteTest;

TEST_F(SaleReadRoutes, OrderLinesAreListedNewestIdFirstWithTheirItemAndCustomer) {
    // Asked before anything is sold: an empty table answers 0, not null.
    EXPECT_EQ(ok("GET", "/api/sales/last-id"), json({{"lastId", 0}}));
    const std::string salt =
        ok("POST", "/api/items", R"({"name":"Salt","category":"Dry"})")["id"].dump();
    ok("PATCH", "/api/items/" + salt + "/stock", R"({"quantity":10})");
    const std::string customer =
        ok("POST", "/api/customers", R"({"name":"Ann","phone":"1"})")["id"].dump();
    // Both lines sell the same item, so their quantities, 1 and 2, are what tells the rows apart.
    ok("POST", "/api/orders",
       fmt::format(
           R"({{"date":"2026-03-01","customer_id":{},"items":[{{"item_id":{},"quantity":1,"selling_price":2}},)"
           R"({{"item_id":{},"quantity":2,"selling_price":2}}]}})",
           customer, salt, salt));
    sql("UPDATE sales SET created_at = '2026-03-01 10:00:00'");
    const json day = ok("GET", "/api/sales/date/2026-03-01");
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0]["quantity"], 2.0);
    EXPECT_EQ(day[0]["item_name"], "Salt");
    EXPECT_EQ(day[0]["category"], "Dry");
    EXPECT_EQ(day[0]["customer_name"], "Ann");
    EXPECT_EQ(ok("GET", "/api/sales/range?start=2026-03-01&end=2026-03-31"), day);
    // The row listed first has the highest id, so it must match both the last id and the lookup by
    // that id.
    const json last = ok("GET", "/api/sales/last-id");
    EXPECT_EQ(last["lastId"], day[0]["id"]);
    EXPECT_EQ(ok("GET", "/api/sales/" + last["lastId"].dump()), day[0]);
    // An unknown id or an empty day answers 200 with null or an empty list, and so does a range
    // whose start lies after its end. Only an id that is not a number is refused.
    expect_cases({
        {"GET", "/api/sales/999", "", 200, nullptr},
        {"GET", "/api/sales/date/2026-03-02", "", 200, json::array()},
        {"GET", "/api/sales/range?start=2026-04-01&end=2026-03-01", "", 200, json::array()},
        {"GET", "/api/sales/abc", "", 400, "Invalid URL: Cannot parse a path segment"},
    });
}

// A client till reads a day's sale rows as its own terminal's command does: with each product's
// unit and the customer's phone, newest id first among rows of one moment.
TEST_F(SaleReadRoutes, AClientReadsTheDaysSalesAsItsOwnTerminalsCommandDoes) {
    const std::string salt =
        ok("POST", "/api/items", R"({"name":"Salt","unit_type":"kg"})")["id"].dump();
    ok("PATCH", "/api/items/" + salt + "/stock", R"({"quantity":10})");
    const std::string customer =
        ok("POST", "/api/customers", R"({"name":"Ann","phone":"1"})")["id"].dump();
    // The second order has a JSON null as its customer. Being newer it is listed first, so day[0]
    // has no phone and day[1] has Ann's.
    for (const std::string& buyer : {customer, std::string("null")}) {
        ok("POST", "/api/orders",
           fmt::format(R"({{"date":"2026-03-01","customer_id":{},"items":[{{"item_id":{},)"
                       R"("quantity":1,"selling_price":2}}]}})",
                       buyer, salt));
    }
    sql("UPDATE sales SET created_at = '2026-03-01 10:00:00'");
    const json day = ok("GET", "/api/sales/date/2026-03-01");
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0]["customer_phone"], nullptr);
    EXPECT_EQ(day[1]["customer_phone"], "1");
    EXPECT_EQ(day[1]["unit_type"], "kg");
    // The route answers every column as stored, the sale's own cost price too, which the
    // command's record leaves out; every field the command answers is the route's.
    const json own = harness.ok("sales_get_by_date", {{"date", "2026-03-01"}});
    // The sizes must agree first, because the loop uses one index for both lists.
    ASSERT_EQ(own.size(), day.size());
    for (size_t i = 0; i < own.size(); ++i) {
        for (const auto& [key, field] : own[i].items()) EXPECT_EQ(day[i][key], field) << key;
    }
}

}  // namespace
}  // namespace tillora::testing
