/*
 * Drives the server's report and return-report routes over HTTP and checks what they answer from
 * rows written straight into the database. Refusals and exact answers go through tables of cases,
 * while the remaining checks read the answers field by field. Some answers are also compared with
 * the terminal's own commands, which run on the same harness, to show where the two agree and
 * where they differ. Renaming or dropping a table at the end of a test, or before its requests,
 * forces the failure answers.
 */
#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using ReportRoutes = LanRouteTest;

TEST_F(ReportRoutes, EveryDateIsARealDateAndNeverAPath) {
    std::vector<RouteCase> cases;
    // February 30 has the right form but does not exist, and the last date lacks its dashes. The
    // slashes of the second are sent as %2F so that the text stays one path segment and reaches
    // the date check.
    for (const char* date : {"2026-02-30", "..%2F..%2Fetc", "20260131"}) {
        // The refusal quotes the date after URL decoding, so the case that starts with a dot
        // expects "../../etc" and the others their text as sent.
        cases.push_back(
            {"GET",
             std::string("/api/reports/data/") + date,
             "",
             400,
             {{"error", std::string("Invalid date: ") + (date[0] == '.' ? "../../etc" : date) +
                            " (expected YYYY-MM-DD)"}}});
    }
    // A missing `end` is refused as an empty date, which leaves two spaces after the colon.
    cases.push_back({"GET",
                     "/api/reports/data/range?start=2026-01-01",
                     "",
                     400,
                     {{"error", "Invalid date:  (expected YYYY-MM-DD)"}}});
    const std::string pieces = "/api/reports/data/range?start=2026-01-01&end=";
    // Each query continues the text after `end=`, so it starts with the end date's value. The
    // duplicate `piece` is refused in plain text, which RouteAnswer::value() gives as a JSON
    // string, so that answer is a string and not an object.
    const struct {
        const char* query;
        json answer;
    } piece_refusals[] = {
        {"2026-01-31&piece=..%2Fsettings", {{"error", "Unknown report piece: ../settings"}}},
        {"2026-01-31&piece=", {{"error", "Unknown report piece: "}}},
        {"2026-01-31&piece=sales&piece=cash",
         "Failed to deserialize query string: duplicate field `piece`"},
        {"2026-13-01&piece=sales", {{"error", "Invalid date: 2026-13-01 (expected YYYY-MM-DD)"}}},
    };
    for (const auto& [query, answer] : piece_refusals) {
        cases.push_back({"GET", pieces + query, "", 400, answer});
    }
    // Three paths with two queries make six cases: no dates at all, and an end date whose month
    // has one digit. These routes word the refusal without quoting the date.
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
    // Both returns name order 1, the first row put into the orders table, and their dates lie on
    // either side of the end of January.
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
    // The range stops at January 31, so only the refund of 5 counts; taking in the February return
    // would give 20.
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
    // With no reports left the route still answers 200, with a null date.
    sql("DELETE FROM reports");
    EXPECT_EQ(ok("GET", "/api/reports/last-date"), json({{"date", nullptr}}));
    // Without its table the query itself fails, which must give a 500 and not look like an empty
    // history.
    sql("ALTER TABLE reports RENAME TO gone");
    for (const char* path : {"/api/reports/history", "/api/reports/last-date"})
        EXPECT_EQ(request("GET", path).status, 500) << path;
}

TEST_F(ReportRoutes, RangesAnswerEveryRowLatestFirstAndNoRefundAsZero) {
    sql("INSERT INTO orders (date, total_amount, status) VALUES ('2026-01-29', 20, 'completed')");
    // Entered in another order than their business dates: the latest date is not the newest row.
    sql("INSERT INTO returns (order_id, return_date, return_type, total_amount, created_at) VALUES "
        "(1, '2026-01-30', 'partial', 1, '2026-01-31 10:00:00'), "
        "(1, '2026-01-31', 'partial', 2, '2026-01-31 09:00:00'), "
        "(1, '2026-01-29', 'partial', 3, '2026-01-31 11:00:00')");
    // The recursion counts i from 0 to 149, one report a day: 2026-01-01 plus 149 days is
    // 2026-05-30. The 150 rows exceed the hundred that the terminal's history command returns.
    sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 149) INSERT "
        "INTO reports (date, file_path) SELECT DATE('2026-01-01', '+' || i || ' days'), 'r.xlsx' "
        "FROM n");
    // The refunded total must be the number 0.0 here; a null, as the terminal's command gives for
    // the same empty range, would fail the comparison.
    const json no_refund = {
        {"full_returns", 0}, {"partial_returns", 0}, {"total_refunded", 0.0}, {"total_returns", 0}};
    const auto dates = [](const json& rows, const char* key) {
        std::vector<std::string> list;
        for (const json& row : rows) list.push_back(row[key]);
        return list;
    };
    const std::vector<std::string> latest_first = {"2026-01-31", "2026-01-30", "2026-01-29"};
    expect_cases({
        {"GET", "/api/returns/summary?start=2026-02-01&end=2026-02-28", "", 200, no_refund},
        {"GET",
         "/api/returns/summary?start=2026-01-01&end=2026-01-31",
         "",
         200,
         {{"full_returns", 0},
          {"partial_returns", 3},
          {"total_refunded", 6.0},
          {"total_returns", 3}}},
    });
    // Ordering by entry time would give January 29, 30, 31, so this result can only come from
    // ordering by the return date.
    for (const char* path : {"/api/returns/report", "/api/returns/range"}) {
        EXPECT_EQ(
            dates(ok("GET", std::string(path) + "?start=2026-01-01&end=2026-01-31"), "return_date"),
            latest_first)
            << path;
    }
    const json history = ok("GET", "/api/reports/history");
    ASSERT_EQ(history.size(), 150u);
    EXPECT_EQ(history.front()["date"], "2026-05-30");
    EXPECT_EQ(history.back()["date"], "2026-01-01");
    // The terminal's own commands keep their forms: null refunded, newest entered first, and the
    // history page's last hundred.
    const json range = {{"startDate", "2026-02-01"}, {"endDate", "2026-02-28"}};
    EXPECT_EQ(harness.ok("returns_get_summary", range)["total_refunded"], nullptr);
    EXPECT_EQ(dates(harness.ok("returns_get_by_date_range",
                               {{"startDate", "2026-01-01"}, {"endDate", "2026-01-31"}}),
                    "return_date"),
              (std::vector<std::string>{"2026-01-29", "2026-01-30", "2026-01-31"}));
    EXPECT_EQ(harness.ok("reports_get_history").size(), 100u);
}

TEST_F(ReportRoutes, AReportWhoseReadFailsAnswers500WithTheDatabasesText) {
    // Both the one-day and the range report read this table, so losing it makes the whole report
    // fail instead of leaving out one part. The database's message is expected word for word in
    // the `error` field.
    sql("DROP TABLE production");
    const json missing = {{"error",
                           "error returned from database: (code: 1) no such table: "
                           "production"}};
    expect_cases({
        {"GET", "/api/reports/data/2026-01-31", "", 500, missing},
        {"GET", "/api/reports/data/range?start=2026-01-01&end=2026-01-31", "", 500, missing},
    });
}

}  // namespace
}  // namespace tillora::testing
