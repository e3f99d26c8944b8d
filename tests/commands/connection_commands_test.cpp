#include <gtest/gtest.h>

#include <fstream>

#include "services/terminal/connection_config.h"
#include "support/app_harness.h"
#include "support/fake_http_server.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

TEST(ConnectionCommands, AFreshTerminalIsStandaloneAndWritesNothing) {
    testing::AppHarness harness;
    const json config = harness.ok("connection_get_config");
    EXPECT_EQ(config["mode"], "standalone");
    EXPECT_EQ(config["serverUrl"], nullptr);
    EXPECT_EQ(config["lastConnectedServer"], nullptr);
    EXPECT_EQ(config["discoveredServers"], json::array());
    EXPECT_TRUE(config["terminalId"].get<std::string>().starts_with("terminal-"));
    EXPECT_EQ(harness.ok("connection_get_mode"), "standalone");
    EXPECT_EQ(harness.ok("connection_is_client_mode"), false);
    EXPECT_FALSE(fs::exists(connection_config_path(harness.paths().app_data)));
}

TEST(ConnectionCommands, RenamingStoresTheNameAsTypedTogetherWithFreshDefaults) {
    testing::AppHarness harness;
    for (const char* name : {"", "  Till 2  "}) {
        const json answer = harness.ok("connection_set_terminal_name", {{"name", name}});
        EXPECT_EQ(answer["terminalName"], name);
        EXPECT_EQ(answer["mode"], "standalone");
        EXPECT_EQ(harness.ok("connection_get_config"), answer) << name;
    }
}

TEST(ConnectionCommands, AClientFileWithoutAServerIsStillClientMode) {
    testing::AppHarness harness;
    std::ofstream(connection_config_path(harness.paths().app_data))
        << R"({"mode":"client","terminalId":"t","terminalName":"n"})";
    EXPECT_EQ(harness.ok("connection_is_client_mode"), true);
    EXPECT_EQ(harness.ok("connection_get_mode"), "client");
}

TEST(ConnectionCommands, OffersTheServerUrlOnTheLanPort) {
    testing::AppHarness harness;
    const json ips = harness.ok("connection_get_local_ips");
    ASSERT_TRUE(ips.is_array());
    for (const json& ip : ips) {
        EXPECT_NE(ip, "127.0.0.1");
        EXPECT_FALSE(ip.get<std::string>().starts_with("169.254"));
    }
    const std::string host = ips.empty() ? "127.0.0.1" : ips[0].get<std::string>();
    EXPECT_EQ(harness.ok("connection_get_server_url"), "http://" + host + ":3847");
}

TEST(ConnectionCommands, TestingAServerAnswersTheCheckNotAFailure) {
    testing::AppHarness harness;
    testing::FakeHttpServer server(
        testing::answer_with(200, R"({"status":"ok","serverName":"Main"})"));
    EXPECT_EQ(harness.ok("connection_test_server", {{"serverUrl", server.url()}}),
              json({{"success", true}, {"serverName", "Main"}, {"version", nullptr}}));
    const json down = harness.ok("connection_test_server", {{"serverUrl", "http://127.0.0.1:1"}});
    EXPECT_EQ(down["success"], false);
    EXPECT_EQ(
        down["error"],
        "Server not responding at http://127.0.0.1:1. Check if server is running and reachable.");
    EXPECT_FALSE(fs::exists(connection_config_path(harness.paths().app_data)));
}

TEST(ConnectionCommands, ClientModeIsStoredOnlyAfterTheServerAnswered) {
    testing::AppHarness harness;
    testing::FakeHttpServer server(testing::answer_with(200, R"({"status":"ok"})"));
    const std::string url = server.url() + "/";
    const json answer = harness.ok("connection_set_mode", {{"mode", "client"}, {"serverUrl", url}});
    EXPECT_EQ(answer["success"], true);
    EXPECT_EQ(answer["config"]["serverUrl"], url);
    EXPECT_EQ(answer["config"]["lastConnectedServer"], url);
    EXPECT_EQ(harness.ok("connection_get_config"), answer["config"]);

    harness.set_connection_mode("standalone");
    const json before = harness.ok("connection_get_config");
    EXPECT_EQ(harness.error("connection_set_mode",
                            {{"mode", "client"}, {"serverUrl", "http://127.0.0.1:1"}}),
              "Could not connect to server");
    EXPECT_EQ(harness.ok("connection_get_config"), before);
}

TEST(ConnectionCommands, OtherModesClearTheServerButKeepTheLastOne) {
    struct Case {
        json args;
        json server_url;
    };
    const Case cases[] = {
        {{{"mode", "server"}}, nullptr},
        {{{"mode", "Client"}, {"serverUrl", "http://10.0.0.9:3847"}}, nullptr},
        {{{"mode", "client"}}, "http://10.0.0.2:3847"},
        {{{"mode", "client"}, {"serverUrl", nullptr}}, "http://10.0.0.2:3847"},
    };
    for (const Case& c : cases) {
        testing::AppHarness harness;
        std::ofstream(connection_config_path(harness.paths().app_data))
            << R"({"mode":"client","serverUrl":"http://10.0.0.2:3847","lastConnectedServer":"http://10.0.0.1:3847",)"
               R"("terminalId":"t","terminalName":"n"})";
        const json config = harness.ok("connection_set_mode", c.args)["config"];
        EXPECT_EQ(config["mode"], c.args["mode"]) << c.args;
        EXPECT_EQ(config["serverUrl"], c.server_url) << c.args;
        EXPECT_EQ(config["lastConnectedServer"], "http://10.0.0.1:3847") << c.args;
        EXPECT_EQ(config["terminalId"], "t") << c.args;
    }
}

}  // namespace
}  // namespace tillora
