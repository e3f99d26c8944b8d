/*
 * Checks the LAN routes that create, change, delete and list taxes. The tests compare the answers
 * with the request sent and then with the listed rows, because an answer can differ from what is
 * stored: a new tax answers a null created_at, though the list gives it a time.
 */
#include <fmt/format.h>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using TaxRoutes = LanRouteTest;

TEST_F(TaxRoutes, CreateNumbersFromOneAndReadsTheFlagAsPeersSendIt) {
    EXPECT_EQ(ok("GET", "/api/taxes"), json::array());
    // An empty body is enough: the tax is enabled, with an empty name, rate 0 and the first
    // position.
    const json first = ok("POST", "/api/taxes", "{}");
    EXPECT_EQ(first, json({{"created_at", nullptr},
                           {"enabled", 1},
                           {"id", first["id"]},
                           {"name", ""},
                           {"rate", 0.0},
                           {"sort_order", 1}}));
    // The comparison above treats 0 and 0.0 as equal, so the number type needs its own check.
    EXPECT_TRUE(first["rate"].is_number_float());
    struct Case {
        const char* body;
        int enabled;
        double rate;
    };
    // Only false and the integer 0 turn a tax off; 2, 0.0 and the text "false" leave it on. A rate
    // sent as text becomes 0.
    const std::vector<Case> cases = {
        {R"({"enabled":false})", 0, 0.0},   {R"({"enabled":0})", 0, 0.0},
        {R"({"enabled":2})", 1, 0.0},       {R"({"enabled":0.0})", 1, 0.0},
        {R"({"enabled":"false"})", 1, 0.0}, {R"({"rate":"7.5"})", 1, 0.0},
        {R"({"rate":5})", 1, 5.0},
    };
    // The tax created above holds position 1, so the first case expects 2.
    int position = 1;
    for (const Case& c : cases) {
        const json created = ok("POST", "/api/taxes", c.body);
        EXPECT_EQ(created["enabled"], c.enabled) << c.body;
        EXPECT_EQ(created["rate"], c.rate) << c.body;
        EXPECT_EQ(created["sort_order"], ++position) << c.body;
        const std::string path = "/api/taxes/" + created["id"].dump();
        EXPECT_EQ(ok("PUT", path, c.body)["enabled"], c.enabled) << c.body;
    }
    // With all eight taxes at 0 the next one gets 1, so the position follows the stored values and
    // not the number of rows.
    sql("UPDATE taxes SET sort_order = 0");
    EXPECT_EQ(ok("POST", "/api/taxes", "{}")["sort_order"], 1);
}

TEST_F(TaxRoutes, UpdateAndDeleteAnswerWhatWasSentEvenForAMissingTax) {
    const json tax = ok("POST", "/api/taxes", R"({"name":"GST","rate":17,"enabled":true})");
    const std::string path = "/api/taxes/" + tax["id"].dump();
    // An update replaces rather than merges: the empty body clears the name "GST" and the rate 17.
    // Tax 999 does not exist, yet its values are answered back as saved. The last id is 2^64, one
    // more than 64 bits can hold, and is refused like the other malformed ones.
    expect_cases({
        {"PUT",
         path,
         "{}",
         200,
         {{"enabled", 1}, {"id", tax["id"]}, {"name", ""}, {"rate", 0.0}, {"success", true}}},
        {"PUT",
         "/api/taxes/999",
         R"({"name":"X","rate":1.5})",
         200,
         {{"enabled", 1}, {"id", 999}, {"name", "X"}, {"rate", 1.5}, {"success", true}}},
        {"DELETE", "/api/taxes/999", "", 200, {{"success", true}}},
        {"PUT", "/api/taxes/abc", "{}", 400, "Invalid URL: Cannot parse a path segment"},
        {"DELETE", "/api/taxes/1.5", "", 400, "Invalid URL: Cannot parse a path segment"},
        {"DELETE", "/api/taxes/18446744073709551616", "", 400,
         "Invalid URL: Cannot parse a path segment"},
    });
    const json listed = ok("GET", "/api/taxes");
    // Stops the test before listed[0] is read from an empty list, and shows that updating 999
    // created no tax.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["name"], "");
    EXPECT_EQ(listed[0]["sort_order"], 1);
    EXPECT_TRUE(listed[0]["created_at"].is_string());
    EXPECT_EQ(ok("DELETE", path), json({{"success", true}}));
    EXPECT_EQ(ok("GET", "/api/taxes"), json::array());
}

// A client till lists the taxes in its own terminal's order: by position, then id.
TEST_F(TaxRoutes, AClientListsTheTaxesInItsOwnTerminalsOrder) {
    // "C" is created first and so has the lowest id. The doubled braces in the format stand for
    // single ones in the JSON.
    for (const char* name : {"C", "A", "B"})
        ok("POST", "/api/taxes", fmt::format(R"({{"name":"{}"}})", name));
    // A and B now tie at 0 and fall back to their ids, while C comes last by position despite its
    // lower id.
    sql("UPDATE taxes SET sort_order = 0 WHERE name != 'C'");
    sql("UPDATE taxes SET sort_order = 1 WHERE name = 'C'");
    const json listed = ok("GET", "/api/taxes");
    std::vector<std::string> names;
    for (const json& tax : listed) names.push_back(tax["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(listed, harness.ok("taxes_get_all"));
}

}  // namespace
}  // namespace tillora::testing
