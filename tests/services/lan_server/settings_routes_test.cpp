/*
 * Sends requests to the settings, onboarding and PIN routes of the LAN server and checks both the
 * JSON answer and what the database then holds. Each test shapes the one settings row with SQL,
 * calls routes through ok or expect_cases, and reads columns back with value, which puts the
 * stored type before the content: t: for text, i: for an integer, null for NULL. Setting
 * updated_at to an old time first shows whether a route touched it.
 */
#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

class SettingsRoutes : public LanRouteTest {
  protected:
    // A stamp the routes must leave as it is.
    void stamp_old() { sql("UPDATE settings SET updated_at = '2020-01-01 00:00:00' WHERE id = 1"); }
};

TEST_F(SettingsRoutes, PutStoresOnlyPeerWritableColumnsAndNeverAnswersThePin) {
    // These three columns get known values first, so that anything the request below writes into
    // them would show.
    sql("UPDATE settings SET pin_hash = 'secret', logo_path = '/data/logo/a.png', "
        "receipt_logo_path = '/data/logos/r.png' WHERE id = 1");
    stamp_old();
    // The body mixes accepted and ignored keys. The id stays 1 and the pin_hash and logo paths
    // keep their values, while true and false come back as 1 and 0. A null is taken for
    // business_type, but an array for tax_name leaves "Tax" in place.
    const json answer = ok("PUT", "/api/settings",
                           R"({"currency":"USD","id":7,"nothing":1,"pin_hash":"x",)"
                           R"("logo_path":"/etc/passwd","receipt_logo_path":"/etc/shadow",)"
                           R"("auto_excel_generation":true,"low_stock_alert":false,)"
                           R"("business_type":null,"tax_name":["a"],"tax_rate":7})");
    EXPECT_EQ(answer["currency"], "USD");
    EXPECT_EQ(answer["id"], 1);
    EXPECT_EQ(answer["auto_excel_generation"], 1);
    EXPECT_EQ(answer["low_stock_alert"], 0);
    EXPECT_EQ(answer["business_type"], nullptr);
    EXPECT_EQ(answer["tax_name"], "Tax");
    EXPECT_EQ(answer["tax_rate"], 7.0);
    EXPECT_EQ(answer["updated_at"], "2020-01-01 00:00:00");
    EXPECT_FALSE(answer.contains("pin_hash"));
    EXPECT_EQ(answer["logo_path"], "/data/logo/a.png");
    EXPECT_EQ(answer["receipt_logo_path"], "/data/logos/r.png");
    // The answer leaves pin_hash out, so only the column itself can show that "x" did not replace
    // the seeded value.
    EXPECT_EQ(value("SELECT pin_hash FROM settings"), "t:secret");
    // Reading gives the same object as saving, so the PIN hash is left out there too.
    EXPECT_EQ(ok("GET", "/api/settings"), answer);
    // The empty object must keep the currency saved above. The second body shows that updated_at
    // changes when the peer sends it, although saving other columns left it alone.
    for (const char* body : {"{}", R"({"updated_at":"2021-02-03 04:05:06"})"}) {
        const json again = ok("PUT", "/api/settings", body);
        EXPECT_EQ(again["currency"], "USD") << body;
    }
    EXPECT_EQ(value("SELECT updated_at FROM settings"), "t:2021-02-03 04:05:06");
}

// A body that is not an object holds no change: it is refused rather than answered as saved, and
// the settings stay as they were. An empty object is the near miss, a change of nothing.
TEST_F(SettingsRoutes, PutRefusesABodyThatIsNotAnObjectAndChangesNothing) {
    stamp_old();
    // Taken after the stamp is set, because the snapshot includes updated_at and is compared
    // whole.
    const json before = ok("GET", "/api/settings");
    const json refused = {{"error", "Settings must be a JSON object"}};
    // The third body is a quoted JSON string, and the seventh is no JSON at all; both get the same
    // refusal. The empty object comes last, so its answer also shows that the seven refusals
    // before it changed nothing.
    expect_cases({
        {"PUT", "/api/settings", R"([{"currency":"USD"}])", 400, refused},
        {"PUT", "/api/settings", "[]", 400, refused},
        {"PUT", "/api/settings", R"("currency")", 400, refused},
        {"PUT", "/api/settings", "7", 400, refused},
        {"PUT", "/api/settings", "true", 400, refused},
        {"PUT", "/api/settings", "null", 400, refused},
        {"PUT", "/api/settings", "", 400, refused},
        {"PUT", "/api/settings", "{}", 200, before},
    });
    EXPECT_EQ(ok("GET", "/api/settings"), before);
}

TEST_F(SettingsRoutes, SinglePurposeRoutesTakeTheirFallbacksAndKeepTheStamp) {
    struct Case {
        const char* path;
        const char* body;
        const char* column;
        // The expected column content with its type prefix, as value returns it.
        const char* stored;
    };
    // The order matters: language 5 comes after "xx-YY" was stored, so "en" shows that an unusable
    // value writes the fallback instead of keeping the old one. The business-type route takes an
    // array body and falls back, where PUT /api/settings would refuse it. For credit, 1 and "true"
    // both store 0; only the JSON value true stores 1.
    const std::vector<Case> cases = {
        {"/api/settings/language", R"({"language":"xx-YY"})", "language", "t:xx-YY"},
        {"/api/settings/language", R"({"language":5})", "language", "t:en"},
        {"/api/settings/theme-color", "{}", "theme_color", "t:#4a90d9"},
        {"/api/settings/business-type", "[]", "business_type", "t:manufacturing"},
        {"/api/settings/receipt", R"({"header":"H","footerDescription":null})", "receipt_header",
         "t:H"},
        {"/api/settings/receipt", R"({"header":"H"})", "receipt_footer", "t:"},
        {"/api/settings/credit-enabled", R"({"enabled":1})", "credit_enabled", "i:0"},
        {"/api/settings/credit-enabled", R"({"enabled":"true"})", "credit_enabled", "i:0"},
        {"/api/settings/credit-enabled", R"({"enabled":true})", "credit_enabled", "i:1"},
    };
    // Set once before the loop, so the check after it covers all nine requests together.
    stamp_old();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        EXPECT_EQ(ok("PUT", c.path, c.body), json({{"success", true}}));
        EXPECT_EQ(value(std::string("SELECT ") + c.column + " FROM settings"), c.stored);
    }
    EXPECT_EQ(value("SELECT updated_at FROM settings"), "t:2020-01-01 00:00:00");
}

TEST_F(SettingsRoutes, SwitchesAnswerTrueOnlyForTheirExactValue) {
    struct Case {
        // The assignment placed after SET in the UPDATE below.
        const char* change;
        const char* path;
        bool enabled;
    };
    // A switch column is on only at exactly 1, so 2 and NULL read as off. The production switch
    // compares business_type with case, so "Manufacturing" reads as off.
    const std::vector<Case> cases = {
        {"credit_enabled = 1", "/api/settings/credit-enabled", true},
        {"credit_enabled = 2", "/api/settings/credit-enabled", false},
        {"credit_enabled = NULL", "/api/settings/credit-enabled", false},
        {"business_type = 'manufacturing'", "/api/settings/production-enabled", true},
        {"business_type = 'Manufacturing'", "/api/settings/production-enabled", false},
        {"business_type = 'restaurant'", "/api/settings/production-enabled", false},
        {"pin_enabled = 1", "/api/auth/pin-enabled", true},
        {"pin_enabled = 2", "/api/auth/pin-enabled", false},
    };
    for (const Case& c : cases) {
        sql(std::string("UPDATE settings SET ") + c.change);
        EXPECT_EQ(ok("GET", c.path), json({{"enabled", c.enabled}})) << c.change;
    }
    // The onboarding flag follows the same rule but answers under "completed", so it stands
    // outside the table.
    sql("UPDATE settings SET onboarding_completed = 2");
    EXPECT_EQ(ok("GET", "/api/onboarding/completed"), json({{"completed", false}}));
}

TEST_F(SettingsRoutes, OnboardingAndTheSinglePinChangeOnlyTheirColumns) {
    stamp_old();
    // 64 lower-case letters pass as a hash; the same length in capitals is refused below.
    const std::string hash(64, 'a');
    // The cases build on each other: each onboarding read expects what the write before it left.
    // The last one shows that the pin-hash route answers null even while a hash is stored.
    expect_cases({
        {"POST", "/api/onboarding/complete", "", 200, {{"success", true}}},
        {"GET", "/api/onboarding/completed", "", 200, {{"completed", true}}},
        {"POST", "/api/onboarding/reset", "", 200, {{"success", true}}},
        {"GET", "/api/onboarding/completed", "", 200, {{"completed", false}}},
        {"POST", "/api/auth/set-pin", "{}", 400, {{"error", "Invalid PIN hash"}}},
        {"POST",
         "/api/auth/set-pin",
         R"({"pinHash":")" + std::string(64, 'A') + "\"}",
         400,
         {{"error", "Invalid PIN hash"}}},
        {"POST",
         "/api/auth/set-pin",
         R"({"pinHash":"1234"})",
         400,
         {{"error", "Invalid PIN hash"}}},
        {"POST", "/api/auth/set-pin", R"({"pinHash":")" + hash + "\"}", 200, {{"success", true}}},
        {"GET", "/api/auth/pin-enabled", "", 200, {{"enabled", true}}},
        {"GET", "/api/auth/pin-hash", "", 200, {{"hash", nullptr}}},
    });
    // Read from the table, since the route does not give the hash out.
    EXPECT_EQ(value("SELECT pin_hash FROM settings"), "t:" + hash);
    // A second batch, because the stored hash has to be checked before this clears it.
    expect_cases({
        {"POST", "/api/auth/disable-pin", "", 200, {{"success", true}}},
        {"GET", "/api/auth/pin-enabled", "", 200, {{"enabled", false}}},
    });
    // Disabling the PIN also removes the hash, beyond turning the switch off.
    EXPECT_EQ(value("SELECT pin_hash FROM settings"), "null");
    EXPECT_EQ(value("SELECT updated_at FROM settings"), "t:2020-01-01 00:00:00");
}

TEST_F(SettingsRoutes, WithoutTheRowReadsAnswerDefaultsAndWritesCreateNothing) {
    sql("DELETE FROM settings");
    // With no row to change, the writes still answer success, and PUT /api/settings answers an
    // empty object. The switches read as off.
    expect_cases({
        {"GET", "/api/settings", "", 200, json::object()},
        {"PUT", "/api/settings", R"({"currency":"USD"})", 200, json::object()},
        {"PUT", "/api/settings/language", R"({"language":"ur"})", 200, {{"success", true}}},
        {"POST", "/api/onboarding/complete", "", 200, {{"success", true}}},
        {"POST", "/api/auth/disable-pin", "", 200, {{"success", true}}},
        {"GET", "/api/settings/credit-enabled", "", 200, {{"enabled", false}}},
        {"GET", "/api/onboarding/completed", "", 200, {{"completed", false}}},
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM settings"), "i:0");
    // A missing table differs from a missing row: the full read now fails with the database's
    // error, while the production switch still answers false.
    sql("DROP TABLE settings");
    expect_cases({
        {"GET",
         "/api/settings",
         "",
         500,
         {{"error", "error returned from database: (code: 1) no such table: settings"}}},
        {"GET", "/api/settings/production-enabled", "", 200, {{"enabled", false}}},
    });
}

}  // namespace
}  // namespace tillora::testing
