#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using ReportRoutes = LanRouteTest;

TEST_F(ReportRoutes, EveryDateIsARealDateAndNeverAPath) {
    std::vector<RouteCase> cases;
    for (const char* date : {"2026-02-30", "..%2F..%2Fetc", "20260131"}) {
        cases.push_back(
            {"GET",
             std::string("/api/reports/data/") + date,
             "",
             400,
             {{"error", std::string("Invalid date: ") + (date[0] == '.' ? "../../etc" : date) +
                            " (expected YYYY-MM-DD)"}}});
    }
    cases.push_back({"GET",
                     "/api/reports/data/range?start=2026-01-01",
                     "",
                     400,
                     {{"error", "Invalid date:  (expected YYYY-MM-DD)"}}});
    for (const char* path : {"/api/returns/report", "/api/returns/range", "/api/returns/summary"}) {
        for (const char* query : {"", "?start=2026-01-01&end=2026-1-31"}) {
            cases.push_back({"GET",
                             std::string(path) + query,
                             "",
                             400,
                             {{"error", "Date must be a real date written YYYY-MM-DD"}}});
        }
    }
    expect_cases(cases);
}

TEST_F(ReportRoutes, TheServerAnswersTheTerminalsReportDataReturnsAndHistory) {
    sql("INSERT INTO orders (date, total_amount, status) VALUES ('2026-01-31', 20, 'completed')");
    sql("INSERT INTO returns (order_id, return_date, return_type, total_amount) VALUES "
        "(1, '2026-01-31', 'partial', 5), (1, '2026-02-01', 'full', 15)");
    sql("INSERT INTO reports (date, file_path) VALUES ('2026-01-30', 'a.xlsx'), "
        "('2026-01-31', 'b.xlsx')");
    const json day = ok("GET", "/api/reports/data/2026-01-31");
    for (const char* key :
         {"cash", "customersAdded", "itemsAdded", "orders", "production", "returns", "sales"})
        EXPECT_TRUE(day[key].is_array()) << key;
    EXPECT_EQ(day["orders"].size(), 1u);
    EXPECT_EQ(
        ok("GET", "/api/reports/data/range?start=2026-01-01&end=2026-02-28")["returns"].size(), 2u);
    const json summary =
        harness.ok("returns_get_summary", {{"startDate", "2026-01-01"}, {"endDate", "2026-01-31"}});
    EXPECT_EQ(ok("GET", "/api/returns/summary?start=2026-01-01&end=2026-01-31"), summary);
    EXPECT_EQ(summary["total_refunded"], 5.0);
    const json list = ok("GET", "/api/returns/report?start=2026-01-01&end=2026-02-28");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(ok("GET", "/api/returns/range?start=2026-01-01&end=2026-02-28"), list);
    const json history = ok("GET", "/api/reports/history");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["file_path"], "b.xlsx");
    EXPECT_EQ(ok("GET", "/api/reports/last-date"), json({{"date", "2026-01-31"}}));
    sql("DELETE FROM reports");
    EXPECT_EQ(ok("GET", "/api/reports/last-date"), json({{"date", nullptr}}));
    sql("ALTER TABLE reports RENAME TO gone");
    for (const char* path : {"/api/reports/history", "/api/reports/last-date"})
        EXPECT_EQ(request("GET", path).status, 500) << path;
}

}  // namespace
}  // namespace tillora::testing
