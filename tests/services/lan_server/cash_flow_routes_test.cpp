/*
 * Drives the cash flow routes of the LAN server through the shared route fixture, from refused
 * input to stored entries, lists and balances. Refusals are gathered as table rows of method,
 * path, body, status and expected answer, and run in one go by expect_cases. The test of stored
 * entries instead goes step by step, because each request depends on what the earlier ones left
 * behind.
 */
#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using CashFlowRoutes = LanRouteTest;

constexpr const char* k_bad_date = "Date must be a real date written YYYY-MM-DD";

TEST_F(CashFlowRoutes, AnEntryPassesTheTerminalsChecksWithItsTexts) {
    const std::string type_text = R"(Type must be either "IN" or "OUT")";
    const std::string amount_text = "Amount must be a valid positive number";
    std::vector<RouteCase> cases;
    // Both spellings of the path must reach the same check. The empty object lacks the amount and
    // the date as well, yet the answer names the type, so the type is checked first; lower-case
    // "out" is not accepted.
    for (const std::string path : {"/api/cash-flow", "/api/cashflow"}) {
        cases.push_back({"POST", path, "{}", 400, {{"error", type_text}}});
        cases.push_back({"POST",
                         path,
                         R"({"type":"out","amount":5,"date":"2026-01-31"})",
                         400,
                         {{"error", type_text}}});
    }
    // These are pieces of JSON pasted into the body, so "50" with its quotes is a text and is
    // refused, although the number 50 would be valid.
    for (const char* amount : {R"("50")", "0", "-20", "null"}) {
        cases.push_back(
            {"POST",
             "/api/cash-flow",
             std::string(R"({"type":"IN","date":"2026-01-31","amount":)") + amount + "}",
             400,
             {{"error", amount_text}}});
    }
    for (const char* date : {R"("")", R"("2026-02-30")", R"("20260131")", R"("31/01/2026")"}) {
        const std::string body = std::string(R"({"type":"OUT","amount":5,"date":)") + date + "}";
        // An empty date has a message of its own; the other texts share the one about the form,
        // even 2026-02-30, which is well written but not a real day.
        const std::string text = std::string(date) == R"("")" ? "Date is required" : k_bad_date;
        cases.push_back({"POST", "/api/cash-flow", body, 400, {{"error", text}}});
        // No entry 1 exists at this point, and the answer is still 400 and not 404: the fields are
        // checked before the entry is looked up.
        cases.push_back({"PUT", "/api/cash-flow/1", body, 400, {{"error", text}}});
    }
    cases.push_back({"PUT",
                     "/api/cash-flow/999",
                     R"({"type":"IN","amount":5,"date":"2026-01-31"})",
                     404,
                     {{"error", "Cash entry not found"}}});
    // The id is refused before the body is looked at, since "{}" would otherwise bring the message
    // about the type.
    cases.push_back(
        {"PUT", "/api/cash-flow/abc", "{}", 400, "Invalid URL: Cannot parse a path segment"});
    expect_cases(cases);
    // None of the refused requests may have left a row behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM cash_flow"), "i:0");
}

TEST_F(CashFlowRoutes, EntriesAreAddedEditedListedAndBalanced) {
    const json in = ok("POST", "/api/cash-flow",
                       R"({"type":"IN","amount":100.5,"date":"2026-01-31","category":"Sales"})");
    // The id is kept as text because it is only used to build paths. The amount of 1 is a
    // placeholder that the PUT below changes to 40.25.
    const std::string out =
        ok("POST", "/api/cashflow", R"({"type":"OUT","amount":1,"date":"2026-01-30"})")["id"]
            .dump();
    ASSERT_TRUE(in["id"].is_number_integer());
    // The balance is 100.5 - 40.25 = 60.25. These amounts have exact binary forms, so comparing
    // them for equality is sound.
    expect_cases({
        {"PUT",
         "/api/cash-flow/" + out,
         R"({"type":"OUT","amount":40.25,"date":"2026-01-30","description":"rent"})",
         200,
         {{"success", true}}},
        {"GET",
         "/api/cash-flow/balance",
         "",
         200,
         {{"balance", 60.25},
          {"total_in", 100.5},
          {"total_out", 40.25},
          {"online_balance", 0.0},
          {"online_in", 0.0},
          {"online_out", 0.0}}},
        {"GET", "/api/cash-flow/date/2026-01-29", "", 200, json::array()},
    });
    const json day = ok("GET", "/api/cash-flow/date/2026-01-30");
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0]["amount"], 40.25);
    EXPECT_EQ(day[0]["description"], "rent");
    const json range = ok("GET", "/api/cash-flow/range?start=2000-01-01&end=2099-12-31");
    // The entry of the 31st comes before that of the 30th.
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0]["category"], "Sales");
    EXPECT_EQ(range[1]["description"], "rent");
    // A range that ends before it starts is not an error; it simply holds nothing.
    EXPECT_EQ(ok("GET", "/api/cash-flow/range?start=2026-02-01&end=2026-01-01"), json::array());
    ok("DELETE", "/api/cash-flow/" + out);
    // Deleting an entry that does not exist must succeed too, and the balance below shows that it
    // changed nothing: only the 100.5 that came in remains.
    ok("DELETE", "/api/cash-flow/999");
    EXPECT_EQ(ok("GET", "/api/cash-flow/balance")["balance"], 100.5);
}

TEST_F(CashFlowRoutes, ListsAskForRealDates) {
    std::vector<RouteCase> cases;
    // The encoded slash keeps "../x" within one path segment, so it arrives at the date check as a
    // text like the others. A missing start or end is answered in the same way as a malformed one.
    for (const std::string path :
         {"/api/cash-flow/date/2026-13-01", "/api/cash-flow/date/..%2Fx", "/api/cash-flow/range",
          "/api/cash-flow/range?start=2026-01-01", "/api/cash-flow/range?start=x&end=2026-01-01"}) {
        cases.push_back({"GET", path, "", 400, {{"error", k_bad_date}}});
    }
    expect_cases(cases);
}

}  // namespace
}  // namespace tillora::testing
