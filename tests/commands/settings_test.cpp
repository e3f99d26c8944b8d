/*
 * Checks the settings commands apart from the logos: reading the row, the broad settings_update,
 * the narrow updates, and the two switches derived from the row. Tests change the row by command
 * or by SQL, then read it back as JSON or as raw column values with a kind prefix, "t:" for text
 * and "i:" for integers, which shows what was really stored. The broad update takes nearly any
 * input and falls back where it cannot read a value, while narrow ones such as the language and
 * credit updates refuse bad input with an error.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "commands/languages.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::run_sql;
using testing::value_of;

TEST(Settings, NewDatabaseAnswersTheDefaults) {
    AppHarness harness;
    const json settings = harness.ok("settings_get");
    EXPECT_EQ(settings["language"], "en");
    EXPECT_EQ(settings["currency"], "PKR");
    EXPECT_EQ(settings["business_name"], "My Business");
    // Flags are answered as numbers; a JSON true would not equal 1 here.
    EXPECT_EQ(settings["credit_enabled"], 1);
    EXPECT_TRUE(settings["logo_path"].is_null());
    EXPECT_FALSE(settings.contains("pin_hash"));
}

// Each value comes back in the kind it is stored in, whatever the declared type.
TEST(Settings, RoundTripKeepsStoredKinds) {
    AppHarness harness;
    // SQLite's column affinity decides what is kept: 7.5 becomes the text "7.5" in tax_name, while
    // 'high' stays text in tax_rate because it does not read as a number. X'00' is a blob, which
    // is answered as null.
    run_sql(harness,
            "UPDATE settings SET tax_name = 7.5, low_stock_alert = 1, tax_rate = 'high', currency "
            "= X'00', "
            "logo_path = NULL, pin_hash = 'abc', pin_enabled = 1 WHERE id = 1");
    const json settings = harness.ok("settings_get");
    EXPECT_EQ(settings["tax_name"], "7.5");
    EXPECT_EQ(settings["tax_rate"], "high");
    EXPECT_TRUE(settings["low_stock_alert"].is_number_integer());
    EXPECT_TRUE(settings["currency"].is_null());
    EXPECT_TRUE(settings["logo_path"].is_null());
    EXPECT_TRUE(settings["created_at"].is_string());
    EXPECT_EQ(settings["pin_enabled"], 1);
    EXPECT_FALSE(settings.contains("pin_hash"));
    // Searching the whole text catches the hash under any key, not just under pin_hash.
    EXPECT_EQ(harness.call("settings_get").text.find("abc"), std::string::npos);
}

// The update rewrites the names rather than patching them: without a usable name both columns
// become empty text, although a new row holds "My Business". A bakery_name fills both columns when
// business_name is missing or not a string. Settings that are an array count as having no fields.
TEST(Settings, UpdateReadsTheInputLeniently) {
    struct Case {
        // For credit_enabled and tax_enabled, words are trimmed and read in any case, and non-zero
        // integers mean on, even -3 or 18446744073709551615. One more than that no longer fits 64
        // bits, so it is parsed as a floating-point number, and those are not read: tax_enabled
        // 1.0 stays 0. Unread values leave credit at 1 and tax at 0, the values the row starts
        // with. low_stock_alert is stricter and stores 0 for both 1 and "true".
        json settings;
        const char* stored;  // bakery_name | business_name | business_type | currency | excel |
                             // alert | credit | tax
    };
    // The row starts as: credit_enabled 1, tax_enabled 0, business_type manufacturing.
    const Case cases[] = {
        {{{"business_name", ""}, {"currency", "USD"}},
         "t: | t: | t:manufacturing | t:USD | i:0 | i:0 | i:1 | i:0"},
        {{{"bakery_name", "Bakery"}},
         "t:Bakery | t:Bakery | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:0"},
        {{{"business_name", 5}, {"bakery_name", "B"}},
         "t:B | t:B | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:0"},
        {json::array({1, 2}), "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:0"},
        {{{"business_type", "retail"}, {"auto_excel_generation", true}, {"low_stock_alert", 1}},
         "t: | t: | t:retail | t:PKR | i:1 | i:0 | i:1 | i:0"},
        {{{"low_stock_alert", "true"}, {"auto_excel_generation", false}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:0"},
        {{{"credit_enabled", " Yes "}, {"tax_enabled", -3}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:1"},
        {{{"credit_enabled", "OFF"}, {"tax_enabled", 18446744073709551615ULL}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:0 | i:1"},
        {{{"credit_enabled", 0}, {"tax_enabled", "\ton\n"}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:0 | i:1"},
        {{{"credit_enabled", json::parse("18446744073709551616")}, {"tax_enabled", 1.0}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:0"},
        {{{"credit_enabled", ""}, {"tax_enabled", nullptr}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:0"},
        {{{"credit_enabled", "maybe"}, {"tax_enabled", json::array({1})}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:0"},
        {{{"credit_enabled", 1e3}, {"tax_enabled", "1"}},
         "t: | t: | t:manufacturing | t:PKR | i:0 | i:0 | i:1 | i:1"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const json answer = harness.ok("settings_update", {{"settings", c.settings}});
        const std::vector<std::string> rows =
            testing::rows_of(harness.pool(),
                             "SELECT bakery_name, business_name, business_type, currency, "
                             "auto_excel_generation, low_stock_alert, "
                             "credit_enabled, tax_enabled FROM settings");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.stored) << c.settings.dump();
        // The update answers the settings as they stand after the write, so a get straight
        // afterwards must match.
        EXPECT_EQ(answer, harness.ok("settings_get")) << c.settings.dump();
    }
}

TEST(Settings, NarrowUpdates) {
    AppHarness harness;
    // This command answers the full settings, while the other two here answer only success.
    const json typed =
        harness.ok("settings_update_business_type", {{"businessType", "Bakery & Co"}});
    EXPECT_EQ(typed["business_type"], "Bakery & Co");
    EXPECT_EQ(harness.ok("settings_update_theme_color", {{"color", ""}}),
              json({{"success", true}}));
    EXPECT_EQ(value_of(harness.pool(), "SELECT theme_color FROM settings"), "t:");
    EXPECT_EQ(harness.ok("settings_update_credit_enabled", {{"enabled", false}}),
              json({{"success", true}}));
    EXPECT_EQ(value_of(harness.pool(), "SELECT credit_enabled FROM settings"), "i:0");
    // Unlike the broad update, this one takes only a JSON boolean. The 23 characters compared end
    // just after the argument's name, which leaves the rest of the message free.
    EXPECT_EQ(harness.error("settings_update_credit_enabled", {{"enabled", 1}}).substr(0, 23),
              "invalid args `enabled` ");
}

TEST(Settings, LanguageMustBeOneOfTheTen) {
    // Built from k_languages in its own order, so the expected message follows the list when it
    // changes.
    const std::string allowed = fmt::format("{}", fmt::join(k_languages, ", "));
    for (const std::string_view listed : k_languages) {
        const std::string code(listed);
        AppHarness harness;
        EXPECT_EQ(harness.ok("settings_update_language", {{"language", code}}),
                  json({{"success", true}}))
            << code;
        EXPECT_EQ(harness.ok("settings_get")["language"], code);
    }
    // Codes must match exactly: other case, a trailing space or a mere prefix is refused.
    for (const char* code : {"EN", "", "en ", "pt", "e"}) {
        AppHarness harness;
        // A new database already has "en", so "de" is set first to reveal a refusal that falls
        // back to the default.
        harness.ok("settings_update_language", {{"language", "de"}});
        EXPECT_EQ(harness.error("settings_update_language", {{"language", code}}),
                  std::string("Invalid language: ") + code + ". Must be one of: " + allowed);
        EXPECT_EQ(harness.ok("settings_get")["language"], "de") << code;
    }
}

// Production is on for manufacturing and restaurant, spelled in lower case. Credit is on only for
// exactly 1, so a stored 2 counts as off, as does NULL.
TEST(Settings, ProductionAndCreditSwitches) {
    struct Case {
        const char* assignment;
        bool production;
        bool credit;
    };
    const Case cases[] = {
        {"business_type = 'manufacturing', credit_enabled = 1", true, true},
        {"business_type = 'restaurant', credit_enabled = 2", true, false},
        {"business_type = 'Manufacturing', credit_enabled = 0", false, false},
        {"business_type = 'retail', credit_enabled = NULL", false, false},
        {"business_type = NULL, credit_enabled = 1", false, true},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        run_sql(harness, std::string("UPDATE settings SET ") + c.assignment);
        EXPECT_EQ(harness.ok("settings_is_production_enabled"), c.production) << c.assignment;
        EXPECT_EQ(harness.ok("settings_is_credit_enabled"), c.credit) << c.assignment;
    }
    AppHarness harness;
    // Without a settings row the switches read as off and the get answers an empty object. The
    // update does not insert a row, so it answers the same.
    run_sql(harness, "DELETE FROM settings");
    EXPECT_EQ(harness.ok("settings_is_production_enabled"), false);
    EXPECT_EQ(harness.ok("settings_is_credit_enabled"), false);
    EXPECT_EQ(harness.ok("settings_get"), json::object());
    EXPECT_EQ(harness.ok("settings_update", {{"settings", {{"business_name", "X"}}}}),
              json::object());
}

TEST(Settings, ReceiptTexts) {
    AppHarness harness;
    EXPECT_EQ(harness.ok("settings_update_receipt",
                         {{"header", "Hi"}, {"footer", ""}, {"footerDescription", "d"}}),
              json({{"success", true}}));
    EXPECT_EQ(
        testing::rows_of(
            harness.pool(),
            "SELECT receipt_header, receipt_footer, receipt_footer_description FROM settings")[0],
        "t:Hi | t: | t:d");
    // All three texts are written on every call: the empty header replaces "Hi", and a null
    // description is stored as empty text, not as NULL.
    harness.ok("settings_update_receipt",
               {{"header", ""}, {"footer", "Bye"}, {"footerDescription", nullptr}});
    EXPECT_EQ(
        testing::rows_of(
            harness.pool(),
            "SELECT receipt_header, receipt_footer, receipt_footer_description FROM settings")[0],
        "t: | t:Bye | t:");
}

}  // namespace
}  // namespace tillora
