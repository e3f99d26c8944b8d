/*
 * Runs the terminal's connection commands through an AppHarness and checks both the JSON they
 * answer and the config file they leave in the app data directory. A shop server is played either
 * by a second harness started on the LAN or by a FakeHttpServer with fixed answers. Some tests
 * write the config file by hand before the first command, so that they start from a known state.
 * Others check that the file does not exist, which shows that reads and refused changes store
 * nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "services/terminal/connection_config.h"
#include "support/app_harness.h"
#include "support/fake_http_server.h"
#include "util/read_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The answer already carries a generated terminal id although nothing was saved, so reading the
// config must not create the file as a side effect.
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
    // Neither the empty name nor the outer spaces are refused or trimmed. Both names go to one
    // harness, so the second replaces the first.
    for (const char* name : {"", "  Till 2  "}) {
        const json answer = harness.ok("connection_set_terminal_name", {{"name", name}});
        EXPECT_EQ(answer["terminalName"], name);
        EXPECT_EQ(answer["mode"], "standalone");
        // Equality of the whole object also covers the terminal id: it must not be generated anew
        // when the config is read back.
        EXPECT_EQ(harness.ok("connection_get_config"), answer) << name;
    }
}

TEST(ConnectionCommands, AClientFileWithoutAServerIsStillClientMode) {
    testing::AppHarness harness;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the first command reads it.
    std::ofstream(connection_config_path(harness.paths().app_data))
        << R"({"mode":"client","terminalId":"t","terminalName":"n"})";
    // The mode field alone decides; a missing serverUrl does not turn the terminal back to
    // standalone.
    EXPECT_EQ(harness.ok("connection_is_client_mode"), true);
    EXPECT_EQ(harness.ok("connection_get_mode"), "client");
}

TEST(ConnectionCommands, OffersTheServerUrlOnTheLanPort) {
    testing::AppHarness harness;
    const json ips = harness.ok("connection_get_local_ips");
    ASSERT_TRUE(ips.is_array());
    // Loopback and link-local addresses are of no use to another till. The list may be empty on a
    // machine without a network, and then the loop checks nothing.
    for (const json& ip : ips) {
        EXPECT_NE(ip, "127.0.0.1");
        EXPECT_FALSE(ip.get<std::string>().starts_with("169.254"));
    }
    // The first listed address goes into the URL, and loopback is used only when the list is
    // empty.
    const std::string host = ips.empty() ? "127.0.0.1" : ips[0].get<std::string>();
    EXPECT_EQ(harness.ok("connection_get_server_url"), "http://" + host + ":3847");
}

TEST(ConnectionCommands, TestingAServerAnswersTheCheckNotAFailure) {
    testing::AppHarness harness;
    testing::FakeHttpServer server(
        testing::answer_with(200, R"({"status":"ok","serverName":"Main"})"));
    // The fake health answer has no version, so the field is present as null rather than left out.
    EXPECT_EQ(harness.ok("connection_test_server", {{"serverUrl", server.url()}}),
              json({{"success", true}, {"serverName", "Main"}, {"version", nullptr}}));
    // An unreachable server is still an ok command result; the failure is told inside it by
    // success and error. Port 1 on loopback stands for a server that does not answer.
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
    // The trailing slash is part of the check: the URL is stored and answered as given, not
    // normalized.
    const std::string url = server.url() + "/";
    const json answer = harness.ok("connection_set_mode", {{"mode", "client"}, {"serverUrl", url}});
    EXPECT_EQ(answer["success"], true);
    EXPECT_EQ(answer["config"]["serverUrl"], url);
    EXPECT_EQ(answer["config"]["lastConnectedServer"], url);
    EXPECT_EQ(harness.ok("connection_get_config"), answer["config"]);

    // Leaving client mode first gives the failed attempt something to spoil: had it stored
    // anything, the config would no longer equal the standalone one in `before`.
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
        // The file gives the last server another address than the current one, so a value copied
        // from serverUrl would show here.
        EXPECT_EQ(config["lastConnectedServer"], "http://10.0.0.1:3847") << c.args;
        EXPECT_EQ(config["terminalId"], "t") << c.args;
    }
}

TEST(ConnectionCommands, APairingKeyIsStoredOnlyWhenTheServerAcceptsIt) {
    testing::AppHarness server;
    const std::string url = server.start_lan_server();
    const std::string key = server.lan_key();
    testing::AppHarness till;
    const fs::path file = connection_config_path(till.paths().app_data);
    struct Case {
        std::string key;
        std::string error;
    };
    // The key must match in full: no key, the key without its first character and the key with one
    // more are refused alike. None of them creates the config file.
    const Case refused[] = {
        {"", "Pairing key refused by the server"},
        {key.substr(1), "Pairing key refused by the server"},
        {key + "0", "Pairing key refused by the server"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(till.error("connection_set_mode",
                             {{"mode", "client"}, {"serverUrl", url}, {"pairingKey", c.key}}),
                  c.error)
            << c.key;
        EXPECT_FALSE(fs::exists(file)) << c.key;
    }
    // Blanks and line breaks around a pasted key are trimmed before it is checked and stored, as
    // the search for the bare key in the file shows.
    const json answer =
        till.ok("connection_set_mode",
                {{"mode", "client"}, {"serverUrl", url}, {"pairingKey", " " + key + "\n"}});
    EXPECT_EQ(answer["config"]["paired"], true);
    // The key is kept in the file only; answers tell just whether one is stored, through `paired`.
    EXPECT_FALSE(answer["config"].contains("lanKey"));
    EXPECT_NE(read_file_bytes(file).find("\"lanKey\": \"" + key + "\""), std::string::npos);

    // A rename or another save keeps the key; no answer shows it.
    const json renamed = till.ok("connection_set_terminal_name", {{"name", "Till 2"}});
    EXPECT_EQ(renamed["paired"], true);
    // With neither a URL nor a key in the request, both stored values are kept.
    till.ok("connection_set_mode", {{"mode", "client"}});
    const json config = till.ok("connection_get_config");
    EXPECT_EQ(config["paired"], true);
    // Searching the whole dump finds the key under whatever field name it might be answered.
    EXPECT_EQ(config.dump().find(key), std::string::npos);
    EXPECT_NE(read_file_bytes(file).find(key), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits. The file holds the key, so only its owner may read or
    // write it.
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST(ConnectionCommands, LeavingClientModeRemovesThePairingKeyFromTheFile) {
    const std::string modes[] = {"standalone", "server"};
    for (const std::string& mode : modes) {
        testing::AppHarness harness;
        const fs::path file = connection_config_path(harness.paths().app_data);
        std::ofstream(file) << R"({"mode":"client","serverUrl":"http://10.0.0.2:3847","terminalId":"t",)"
                               R"("terminalName":"n","lanKey":"k-secret-pairing-key"})";
        // Checked first, since `paired` being false later proves nothing unless the handwritten
        // file counted as paired.
        ASSERT_EQ(harness.ok("connection_get_config")["paired"], true) << mode;
        const json answer = harness.ok("connection_set_mode", {{"mode", mode}});
        EXPECT_EQ(answer["config"]["paired"], false) << mode;
        // The raw file is read because the answers leave the key out even while it is stored.
        const std::string text = read_file_bytes(file);
        EXPECT_EQ(text.find("lanKey"), std::string::npos) << mode;
        EXPECT_EQ(text.find("k-secret-pairing-key"), std::string::npos) << mode;
        EXPECT_EQ(harness.ok("connection_get_config")["terminalId"], "t") << mode;
    }
}

TEST(ConnectionCommands, AClientSendsItsKeyAndShowsTheServersReason) {
    testing::FakeHttpServer server(
        [](const httplib::Request& request, httplib::Response& response) {
            // The health and info answers let connection_set_mode succeed and store the key. Every
            // other path fails with 400 and a message of its own.
            if (request.path == "/api/health") {
                response.set_content(R"({"status":"ok"})", "application/json");
            } else if (request.path == "/api/info") {
                response.set_content("{}", "application/json");
            } else {
                response.status = 400;
                response.set_content(R"({"error":"Insufficient stock for Milk. Available: 2"})",
                                     "application/json");
            }
        });
    testing::AppHarness till;
    till.ok("connection_set_mode",
            {{"mode", "client"}, {"serverUrl", server.url()}, {"pairingKey", "k3y"}});
    // The message has nothing to do with categories, so it can only come from the server's body,
    // passed on unchanged.
    EXPECT_EQ(till.error("categories_add", {{"name", "Bread"}}),
              "Insufficient stock for Milk. Available: 2");
    const std::vector<testing::RecordedRequest> requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // The last recorded request is the forwarded categories_add, sent after the mode was set.
    EXPECT_EQ(requests.back().authorization, "Bearer k3y");
}

TEST(ConnectionCommands, AnUnpairedClientIsToldSoAtTheLockScreen) {
    testing::AppHarness server;
    const std::string url = server.start_lan_server();
    testing::AppHarness till;
    // Without a pairingKey in the request, client mode is stored all the same and the terminal
    // stays unpaired.
    till.ok("connection_set_mode", {{"mode", "client"}, {"serverUrl", url}});
    // The PIN check answers ok with `notPaired` set, so the screen can tell a missing pairing from
    // a wrong PIN, while other commands fail with an error.
    const json answer = till.ok("pin_verify", {{"pin", "1234"}});
    EXPECT_EQ(answer["success"], false);
    EXPECT_EQ(answer["notPaired"], true);
    EXPECT_EQ(till.error("categories_add", {{"name", "Bread"}}), "Pairing key required");
}

}  // namespace
}  // namespace tillora
