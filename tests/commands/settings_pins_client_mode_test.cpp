// On a client terminal the shared settings and PIN commands ask the LAN server, sending only PIN
// hashes; the logo, switch and administrator set-up commands stay on this terminal.

#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/fake_http_server.h"
#include "support/forwarding_cases.h"
#include "util/pin_hash.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::FakeHttpServer;

TEST(SettingsPinsClientMode, SendsOnlyPinHashes) {
    for (const testing::ForwardingCase& c :
         testing::forwarding_cases_of({"pin_", "pins_", "settings_"})) {
        AppHarness harness;
        FakeHttpServer server(testing::answer_with(200, R"({"success":true})"));
        harness.set_connection_mode("client", server.url());
        const std::string before = harness.call("settings_get_logo").text;
        harness.call(c.command, c.args);
        const auto requests = server.requests();
        ASSERT_GE(requests.size(), 1u) << c.command;
        testing::expect_request(requests[0], c);
        for (const auto& request : requests) {
            EXPECT_EQ(request.body.find("97531\""), std::string::npos) << c.command;
            EXPECT_EQ(request.body.find("86420\""), std::string::npos) << c.command;
        }
        EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM pins"), 0) << c.command;
    }
}

TEST(SettingsPinsClientMode, LocalCommandsStayHere) {
    AppHarness harness;
    FakeHttpServer server(testing::answer_with(500, "{}"));
    harness.set_connection_mode("client", server.url());
    EXPECT_EQ(harness.ok("pin_create_admin", {{"name", "Boss"}, {"pin", "1234"}}),
              json({{"id", 1}, {"success", true}}));
    EXPECT_EQ(harness.ok("settings_update_credit_enabled", {{"enabled", false}}),
              json({{"success", true}}));
    EXPECT_EQ(harness.ok("settings_is_credit_enabled"), false);
    EXPECT_EQ(harness.ok("settings_is_production_enabled"), true);
    harness.ok("settings_update_logo", {{"logoDataUrl", "data:image/png;base64,QUJD"}});
    EXPECT_EQ(harness.ok("settings_get_logo"), "data:image/png;base64,QUJD");
    EXPECT_TRUE(server.requests().empty());
}

// An unreachable server reads like a wrong PIN but is not counted as a guess.
TEST(SettingsPinsClientMode, UnreachableServerIsNoGuess) {
    AppHarness harness;
    harness.ok("pin_create_admin", {{"name", "Boss"}, {"pin", "1234"}});
    harness.set_connection_mode("client", "http://127.0.0.1:1");
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(harness.ok("pin_verify", {{"pin", "1234"}}),
                  json({{"error", "Invalid PIN"}, {"success", false}}));
    }
    EXPECT_NE(harness.error("pin_is_enabled").find("Network error: "), std::string::npos);
    harness.set_connection_mode("standalone", "");
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "1234"}})["success"], true);
}

// While the server's own count locks its checks, the lock screen is told to wait, not that the PIN
// was wrong; other refusals still read as a wrong PIN.
TEST(SettingsPinsClientMode, TheServersLockIsPassedOnAsItsWait) {
    const std::string wait = "Too many wrong PIN attempts. Try again in 42 seconds.";
    struct Case {
        int status;
        json answer;
    } cases[] = {
        {429, json({{"error", wait}, {"locked", true}, {"success", false}})},
        {401, json({{"error", "Invalid PIN"}, {"success", false}})},
        {500, json({{"error", "Invalid PIN"}, {"success", false}})},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        FakeHttpServer server(
            testing::answer_with(c.status, json({{"error", wait}}).dump()));
        harness.set_connection_mode("client", server.url());
        EXPECT_EQ(harness.ok("pin_verify", {{"pin", "1234"}}), c.answer) << c.status;
    }
}

// The server counts the wrong PINs it is sent; while this terminal's own count locks the checks,
// no PIN command is sent at all.
TEST(SettingsPinsClientMode, ALockedTerminalSendsNoPinCommand) {
    AppHarness harness;
    const auto now = PinThrottle::Clock::now();
    harness.app().state().pin_throttle.set_clock([now] { return now; });
    harness.ok("pin_create_admin", {{"name", "Boss"}, {"pin", "1234"}});
    testing::run_sql(harness, "DELETE FROM pin_failures");  // the administrator's PIN took a try
    for (int i = 0; i < 10; ++i) harness.ok("pin_disable", {{"pin", "0000"}});
    FakeHttpServer server(testing::answer_with(200, R"({"success":true,"user":{"id":1}})"));
    harness.set_connection_mode("client", server.url());
    const std::pair<const char*, json> calls[] = {
        {"pin_verify", {{"pin", "1234"}}},
        {"pin_change", {{"oldPin", "1234"}, {"newPin", "4321"}}},
        {"pins_change_pin", {{"id", 1}, {"newPin", "4321"}}},
        {"pins_create", {{"name", "X"}, {"pin", "4321"}, {"permissions", json::array()}}},
    };
    for (const auto& [command, args] : calls) {
        EXPECT_EQ(harness.ok(command, args),
                  json({{"error", "Too many wrong PIN attempts. Try again in 30 seconds."},
                        {"locked", true},
                        {"success", false}}))
            << command;
    }
    EXPECT_TRUE(server.requests().empty());
    harness.ok("pins_get_all");
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace tillora
