#include <gtest/gtest.h>

#include <fstream>

#include "services/terminal/connection_config.h"
#include "support/app_harness.h"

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

}  // namespace
}  // namespace tillora
