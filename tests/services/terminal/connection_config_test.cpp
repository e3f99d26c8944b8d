#include "services/terminal/connection_config.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool is_fresh_terminal_id(const std::string& id) {
    return id.starts_with("terminal-") && id.size() > 9 &&
           id.find_first_not_of("0123456789", 9) == std::string::npos;
}

TEST(ConnectionConfig, MissingFileGivesFreshDefaultsAndCreatesNothing) {
    testing::TempDir dir;
    const ConnectionConfig first = load_connection_config(dir.path() / "app");
    EXPECT_EQ(first.mode, "standalone");
    EXPECT_FALSE(first.server_url);
    EXPECT_FALSE(first.last_connected_server);
    EXPECT_EQ(first.discovered_servers, ordered_json::array());
    EXPECT_EQ(first.terminal_name, get_computer_name());
    EXPECT_TRUE(is_fresh_terminal_id(first.terminal_id)) << first.terminal_id;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(load_connection_config(dir.path() / "app").terminal_id, first.terminal_id);
    EXPECT_FALSE(fs::exists(dir.path() / "app"));
}

TEST(ConnectionConfig, IgnoresAnInvalidFileAsAWhole) {
    const std::string cases[] = {
        "",
        "not json",
        R"({"mode":"client","serverUrl":"http://s","terminalId":"t"})",
        R"({"serverUrl":"http://s","terminalId":"t","terminalName":"n"})",
        R"({"mode":"client","serverUrl":"http://s","terminalName":"n"})",
        R"({"mode":"client","mode":"server","terminalId":"t","terminalName":"n"})",
        R"({"mode":1,"terminalId":"t","terminalName":"n"})",
        R"({"mode":"client","serverUrl":5,"terminalId":"t","terminalName":"n"})",
        R"({"mode":"client","terminalId":"t","terminalName":"n","lastConnectedServer":[]})",
        R"({"mode":"client","terminalId":"t","terminalName":"n","discoveredServers":null})",
        R"({"mode":"client","terminalId":"t","terminalName":null})",
        R"(["client",null,"t","n",null,[]])",
        R"({"mode":"client","terminalId":"t","terminalName":"n"} {})",
        R"({"mode":"client","terminalId":"t","terminalName":"n","discoveredServers":)" +
            std::string(100'000, '[') + std::string(100'000, ']') + "}",
    };
    testing::TempDir dir;
    for (const std::string& text : cases) {
        EXPECT_FALSE(parse_connection_config(text)) << text.substr(0, 80);
        write_file(connection_config_path(dir.path()), text);
        const ConnectionConfig loaded = load_connection_config(dir.path());
        EXPECT_EQ(loaded.mode, "standalone") << text;
        EXPECT_FALSE(loaded.server_url) << text;
    }
}

TEST(ConnectionConfig, ReadsAFileThatStartsWithAByteOrderMark) {
    testing::TempDir dir;
    write_file(connection_config_path(dir.path()),
               "\xEF\xBB\xBF"
               R"({"mode":"client","serverUrl":"http://s","terminalId":"t","terminalName":"n"})");
    const ConnectionConfig loaded = load_connection_config(dir.path());
    EXPECT_EQ(loaded.mode, "client");
    EXPECT_EQ(loaded.terminal_id, "t");
}

TEST(ConnectionConfig, SeesEveryChangeOfTheFileHoweverItIsMade) {
    testing::TempDir dir;
    const fs::path path = connection_config_path(dir.path());
    const auto file_text = [](const char* mode) {
        return fmt::format(
            R"({{"mode":"{}","serverUrl":"http://s","terminalId":"t","terminalName":"n"}})", mode);
    };
    // Rewritten in place at once, with the same length: only the text tells the versions apart.
    for (const char* mode : {"client", "server", "cliens", "client"}) {
        write_file(path, file_text(mode));
        EXPECT_EQ(load_connection_config(dir.path()).mode, mode);
        EXPECT_EQ(load_connection_config(dir.path()).mode, mode);
    }
    ConnectionConfig config = load_connection_config(dir.path());
    config.terminal_name = "till 2";
    save_connection_config(dir.path(), config);
    EXPECT_EQ(load_connection_config(dir.path()).terminal_name, "till 2");
    fs::remove(path);
    EXPECT_EQ(load_connection_config(dir.path()).mode, "standalone");
    EXPECT_FALSE(stored_client_server_url(dir.path()));
}

TEST(ConnectionConfig, ReadsAnyOrderSpacingAndUnknownKeys) {
    struct Case {
        const char* text;
        const char* mode;
        std::optional<std::string> server_url;
    };
    const Case cases[] = {
        {R"({"mode":"client","terminalId":"t","terminalName":"n"})", "client", std::nullopt},
        {R"({"mode":"client","serverUrl":null,"terminalId":"t","terminalName":"n"})", "client",
         std::nullopt},
        {"\n "
         "{\"terminalName\":\"n\",\"serverUrl\":\"http://"
         "s\",\"terminalId\":\"t\",\"mode\":\"server\"}\t",
         "server", "http://s"},
        {R"({"mode":"Client","terminalId":"t","terminalName":"n","extra":{"x":1},"discoveredServers":[1]})",
         "Client", std::nullopt},
    };
    for (const Case& c : cases) {
        auto config = parse_connection_config(c.text);
        ASSERT_TRUE(config) << c.text;
        EXPECT_EQ(config->mode, c.mode) << c.text;
        EXPECT_EQ(config->server_url, c.server_url) << c.text;
        EXPECT_EQ(config->terminal_id, "t");
        EXPECT_EQ(config->terminal_name, "n");
    }
}

TEST(ConnectionConfig, AFileWithAnUnreadableEncodingIsIgnored) {
    testing::TempDir dir;
    write_file(connection_config_path(dir.path()),
               "{\"mode\":\"client\",\"terminalId\":\"t\",\"terminalName\":\"\xff\"}");
    EXPECT_EQ(load_connection_config(dir.path()).mode, "standalone");
    fs::remove(connection_config_path(dir.path()));
    fs::create_directories(connection_config_path(dir.path()) / "folder");
    EXPECT_EQ(load_connection_config(dir.path()).mode, "standalone");
}

TEST(ConnectionConfig, WritesTheSixKeysIndentedInDeclarationOrder) {
    ConnectionConfig config;
    config.mode = "client";
    config.server_url = "http://192.168.1.5:3847";
    config.terminal_id = "terminal-1700000000000";
    config.terminal_name = "Till \"2\"";
    EXPECT_EQ(connection_config_file_text(config),
              "{\n"
              "  \"mode\": \"client\",\n"
              "  \"serverUrl\": \"http://192.168.1.5:3847\",\n"
              "  \"terminalId\": \"terminal-1700000000000\",\n"
              "  \"terminalName\": \"Till \\\"2\\\"\",\n"
              "  \"lastConnectedServer\": null,\n"
              "  \"discoveredServers\": []\n"
              "}");
    config.discovered_servers = ordered_json::parse(R"([{"b":1.5,"a":[]},"x"])");
    EXPECT_EQ(connection_config_file_text(config).substr(
                  connection_config_file_text(config).find("  \"discovered")),
              "  \"discoveredServers\": [\n"
              "    {\n"
              "      \"b\": 1.5,\n"
              "      \"a\": []\n"
              "    },\n"
              "    \"x\"\n"
              "  ]\n"
              "}");
}

TEST(ConnectionConfig, ASaveRewritesTheWholeFileAndDropsUnknownKeys) {
    testing::TempDir dir;
    const fs::path app_data = dir.path() / "deep/app";
    write_file(
        connection_config_path(app_data),
        R"({"terminalName":"n","extra":true,"mode":"server","terminalId":"t","discoveredServers":[{"z":1,"a":2}]})");
    ConnectionConfig config = load_connection_config(app_data);
    config.terminal_name = "";
    save_connection_config(app_data, config);
    EXPECT_EQ(read_file(connection_config_path(app_data)),
              "{\n  \"mode\": \"server\",\n  \"serverUrl\": null,\n  \"terminalId\": \"t\",\n  "
              "\"terminalName\": \"\",\n"
              "  \"lastConnectedServer\": null,\n  \"discoveredServers\": [\n    {\n      \"z\": "
              "1,\n      \"a\": 2\n"
              "    }\n  ]\n}");
    EXPECT_EQ(load_connection_config(app_data).terminal_name, "");
    // Nothing but the settings file is left behind in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(app_data)) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(ConnectionConfig, TheAnswerFormHoldsAllSixKeysWithNullsAndOnlyWhetherItIsPaired) {
    ConnectionConfig config;
    config.mode = "standalone";
    config.terminal_id = "t";
    config.terminal_name = "n";
    config.last_connected_server = "http://s";
    EXPECT_EQ(
        write_json(connection_config_to_json(config)),
        R"({"discoveredServers":[],"lastConnectedServer":"http://s","mode":"standalone","paired":false,)"
        R"("serverUrl":null,"terminalId":"t","terminalName":"n"})");
    config.lan_key = "secret-key";
    const std::string answer = write_json(connection_config_to_json(config));
    EXPECT_NE(answer.find(R"("paired":true)"), std::string::npos);
    EXPECT_EQ(answer.find("secret-key"), std::string::npos);
    EXPECT_NE(connection_config_file_text(config).find(R"("lanKey": "secret-key")"),
              std::string::npos);
    EXPECT_EQ(parse_connection_config(connection_config_file_text(config))->lan_key, "secret-key");
}

TEST(ConnectionConfig, ForwardsOnlyInClientModeWithAServer) {
    struct Case {
        const char* mode;
        std::optional<std::string> url;
        std::optional<std::string> forward_to;
    };
    const Case cases[] = {
        {"client", "http://s", "http://s"},    {"client", std::nullopt, std::nullopt},
        {"Client", "http://s", std::nullopt},  {"server", "http://s", std::nullopt},
        {"client ", "http://s", std::nullopt},
    };
    for (const Case& c : cases) {
        ConnectionConfig config;
        config.mode = c.mode;
        config.server_url = c.url;
        EXPECT_EQ(client_mode_server_url(config), c.forward_to) << c.mode;
    }
}

}  // namespace
}  // namespace tillora
