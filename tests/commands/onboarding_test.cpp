/*
 * Runs the onboarding commands through the harness and checks both their answers and the settings
 * row they leave behind. Direct SQL sets up states that the commands do not write themselves, such
 * as a missing row or a renamed column. The column is read back as text tagged with its SQLite
 * type, so the integer 1 reads as i:1 and a change of type would show as well as a change of
 * value.
 */
#include <gtest/gtest.h>

#include "services/terminal/connection_config.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::run_sql;
using testing::value_of;

TEST(Onboarding, CompleteAndResetMoveTheFlag) {
    AppHarness harness;
    EXPECT_EQ(harness.ok("onboarding_is_completed"), false);
    EXPECT_EQ(harness.ok("onboarding_complete"), json({{"success", true}}));
    EXPECT_EQ(harness.ok("onboarding_is_completed"), true);
    EXPECT_EQ(value_of(harness.pool(), "SELECT onboarding_completed FROM settings WHERE id = 1"),
              "i:1");
    EXPECT_EQ(harness.ok("onboarding_reset"), json({{"success", true}}));
    EXPECT_EQ(harness.ok("onboarding_is_completed"), false);
    EXPECT_EQ(value_of(harness.pool(), "SELECT onboarding_completed FROM settings WHERE id = 1"),
              "i:0");
}

TEST(Onboarding, OnlyTheInteger1CountsAsCompleted) {
    struct Case {
        const char* stored;
        bool completed;
    };
    // The column's integer affinity stores '1' and 1.0 as the integer 1.
    const Case cases[] = {{"1", true},      {"'1'", true},   {"1.0", true},   {"0", false},
                          {"2", false},     {"-1", false},   {"NULL", false}, {"1.5", false},
                          {"'yes'", false}, {"X'01'", false}};
    for (const Case& c : cases) {
        AppHarness harness;
        // The literal is spliced into the statement instead of being bound, so SQLite parses the
        // quotes, NULL and X'01' itself before it applies the column's affinity.
        run_sql(harness, std::string("UPDATE settings SET onboarding_completed = ") + c.stored +
                             " WHERE id = 1");
        EXPECT_EQ(harness.ok("onboarding_is_completed"), c.completed) << c.stored;
    }
}

TEST(Onboarding, AMissingSettingsRowStaysUnsetAndStillAnswersSuccess) {
    AppHarness harness;
    run_sql(harness, "DELETE FROM settings");
    // With no row to update the write changes nothing, yet it is not an error; the read that
    // follows takes the missing row as not completed.
    EXPECT_EQ(harness.ok("onboarding_complete"), json({{"success", true}}));
    EXPECT_EQ(harness.ok("onboarding_is_completed"), false);
    EXPECT_EQ(harness.ok("onboarding_reset"), json({{"success", true}}));
}

// Each terminal keeps its own flag: in client mode nothing is sent to the server.
TEST(Onboarding, ClientModeActsOnTheOwnDatabase) {
    AppHarness harness;
    harness.set_connection_mode("client", "http://127.0.0.1:1");
    EXPECT_EQ(harness.ok("onboarding_complete"), json({{"success", true}}));
    EXPECT_EQ(harness.ok("onboarding_is_completed"), true);
    EXPECT_EQ(value_of(harness.pool(), "SELECT onboarding_completed FROM settings WHERE id = 1"),
              "i:1");
}

TEST(Onboarding, ADatabaseFailureAnswersItsMessage) {
    AppHarness harness;
    // Statements that name the column now fail inside SQLite, and the check below looks for the
    // column name in the message that reaches the caller.
    run_sql(harness, "ALTER TABLE settings RENAME COLUMN onboarding_completed TO gone");
    for (const char* name :
         {"onboarding_is_completed", "onboarding_complete", "onboarding_reset"}) {
        EXPECT_NE(harness.error(name).find("onboarding_completed"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace tillora
