/*
 * Checks that the routes for a day's figures answer with the same numbers as the commands a
 * terminal runs itself. The fixture writes one day of order, sale, return, production and cash
 * rows straight into the database, and the tests ask for that day both through the harness and
 * over the routes. Some figures are also pinned to amounts worked out from those rows, because two
 * equal answers could still both be wrong. The last test covers refused dates and a database read
 * that fails.
 */
#include "services/lan_server/route_fixture.h"
#include "util/local_date.h"

namespace tillora::testing {
namespace {

class DayFigureRoutes : public LanRouteTest {
  protected:
    // A day with an order of two lines, a single sale, a return, production and cash rows.
    void SetUp() override {
        LanRouteTest::SetUp();
        const std::string item =
            ok("POST", "/api/items", R"({"name":"Bread","cost_price":1.5})")["id"].dump();
        const std::string day = "'" + today + "'";
        sql("INSERT INTO orders (date, total_amount, subtotal, status) VALUES (" + day +
            ", 20, 20, 'completed')");
        // The order's sale brings 20 in cash and the single sale 7 online. Order id 1 is the one
        // the insert above receives in a fresh database, so no order may be inserted before it.
        sql("INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, order_id, "
            "cost_price, payment_method) VALUES (" +
            item + ", " + day + ", 4, 5, 20, 1, 1.5, 'cash'), (" + item + ", " + day +
            ", 1, 7, 7, NULL, 1.5, 'online')");
        sql("INSERT INTO returns (order_id, return_date, total_amount) VALUES (1, " + day + ", 5)");
        sql("INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, "
            "total_amount) VALUES (1, " +
            item + ", 'Bread', 1, 5, 5)");
        sql("INSERT INTO production (item_id, date, quantity, total_cost) VALUES (" + item + ", " +
            day + ", 3, 4.5)");
        sql("INSERT INTO cash_flow (date, type, amount) VALUES (" + day + ", 'IN', 9), (" + day +
            ", 'OUT', 2.5)");
    }
    // Read once, when the fixture is constructed and before SetUp runs, so the rows and the
    // requests of a test name the same day.
    const std::string today = local_date_today();
};

TEST_F(DayFigureRoutes, TheServerAnswersWhatTheTerminalsCommandsAnswer) {
    const json stats = harness.ok("dashboard_get_stats", {{"date", today}});
    const json trend = harness.ok("dashboard_get_weekly_trend");
    const json profit = harness.ok("sales_get_profit", {{"date", today}});
    // Sales of 20 + 7 less the return of 5 leave 22. The cost is 4 + 1 - 1 = 4 units at 1.5, which
    // is 6, so the profit is 16. The production and cash rows do not enter into it.
    EXPECT_EQ(stats["profit"], 16.0);
    EXPECT_EQ(stats["items_added"], 1);
    EXPECT_EQ(trend.back()["date"], today);
    const json route_stats = ok("GET", "/api/dashboard/stats/" + today);
    // Only these figures are compared, so another field in the route's answer would go unnoticed
    // here; the daily summary below is compared whole.
    for (const char* figure : {"cash", "cost_of_goods", "items_added", "low_stock_count",
                               "production", "profit", "sales"}) {
        EXPECT_EQ(route_stats[figure], stats[figure]) << figure;
    }
    EXPECT_EQ(ok("GET", "/api/daily-summary/" + today), stats);
    const json route_profit = ok("GET", "/api/sales/profit/" + today);
    for (const char* figure : {"profit", "total_cost", "total_revenue"})
        EXPECT_EQ(route_profit[figure], profit[figure]) << figure;
    const json route_trend = ok("GET", "/api/dashboard/weekly-trend");
    // An assertion that stops the test, because the loop below indexes seven days.
    ASSERT_EQ(route_trend.size(), 7u);
    for (size_t day = 0; day < 7; ++day) {
        for (const char* figure : {"cost", "date", "profit", "sales"})
            EXPECT_EQ(route_trend[day][figure], trend[day][figure]) << day << " " << figure;
    }
}

TEST_F(DayFigureRoutes, TheSalesHistorysFiguresAreTheCommandsUnderEveryFilter) {
    const std::string range = "/api/sales/figures?start=" + today + "&end=" + today;
    const struct {
        const char* query;
        // Null goes with a query that leaves the parameter out.
        json payment_method;
        json customer;
        double net_sales;
    } cases[] = {
        {"", nullptr, nullptr, 22.0},
        {"&payment_method=cash&customer=", "cash", "", 15.0},
        {"&payment_method=online", "online", nullptr, 7.0},
        {"&customer=walk-in", nullptr, "walk-in", 22.0},
        {"&customer=1", nullptr, "1", 0.0},
    };
    for (const auto& c : cases) {
        const json figures = harness.ok("sales_get_figures", {{"start", today},
                                                              {"end", today},
                                                              {"payment_method", c.payment_method},
                                                              {"customer", c.customer}});
        // Unfiltered, 27 - 5 = 22 remains. The return belongs to the cash order, so cash nets 20 -
        // 5 = 15 while online keeps its 7. No row names a customer, so walk-in gets the whole 22
        // and customer 1 gets 0.
        EXPECT_EQ(figures["net_sales"], c.net_sales) << c.query;
        EXPECT_EQ(ok("GET", range + c.query), figures) << c.query;
    }
    EXPECT_EQ(harness.error("sales_get_figures", {{"start", today}, {"end", "x"}}),
              "Invalid date: x (expected YYYY-MM-DD)");
    // The walk-in filter is matched in lower case only, and a customer id must be a whole number
    // above zero with nothing after it.
    for (const char* customer : {"abc", "0", "-1", "1x", "Walk-in"}) {
        EXPECT_EQ(harness.error("sales_get_figures",
                                {{"start", today}, {"end", today}, {"customer", customer}}),
                  std::string("Invalid customer filter: ") + customer);
    }
    expect_cases({{"GET", range + "&customer=abc", "", 400,
                   {{"error", "Invalid customer filter: abc"}}},
                  {"GET", "/api/sales/figures?start=" + today + "&end=2026-02-30", "", 400,
                   {{"error", "Date must be a real date written YYYY-MM-DD"}}}});
}

TEST_F(DayFigureRoutes, ADateMustBeRealAndAFailedReadIsNeverAZero) {
    std::vector<RouteCase> cases;
    for (const std::string path :
         {"/api/dashboard/stats/", "/api/daily-summary/", "/api/sales/profit/"}) {
        // A day that February does not have, a text that is no date, and a date without its
        // dashes.
        for (const char* date : {"2026-02-30", "x", "20260131"}) {
            cases.push_back({"GET",
                             path + date,
                             "",
                             400,
                             {{"error", "Date must be a real date written YYYY-MM-DD"}}});
        }
    }
    expect_cases(cases);
    // Queries that name the returns table fail from here on. A route that swallowed the failure
    // would leave the 5 returned out and overstate the day, so each must answer 500 instead.
    sql("ALTER TABLE returns RENAME TO gone");
    for (const std::string& path :
         {"/api/dashboard/stats/" + today, "/api/daily-summary/" + today,
          "/api/sales/profit/" + today, std::string("/api/dashboard/weekly-trend")}) {
        EXPECT_EQ(request("GET", path).status, 500) << path;
    }
}

}  // namespace
}  // namespace tillora::testing
