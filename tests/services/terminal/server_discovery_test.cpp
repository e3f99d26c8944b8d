/*
 * Checks which hosts a quick scan would try, and runs the quick and the full scan against a fake
 * HTTP server on 127.0.0.1. The scans return JSON arrays with one object for each server that
 * answered, and an empty array when there is none.
 */
#include "services/terminal/server_discovery.h"

#include <gtest/gtest.h>

#include "support/fake_http_server.h"

namespace tillora {
namespace {

std::string joined(const std::vector<std::string>& hosts) {
    std::string out;
    for (const std::string& host : hosts) {
        if (!out.empty()) out += ' ';
        out += host.substr(host.rfind('.') + 1);
    }
    return out;
}

TEST(ServerDiscovery, QuickScanTriesLikelyHostsOfTheOwnNetworkOnly) {
    struct Case {
        const char* own_ip;
        const char* hosts;  // host numbers in order
    };
    // Hosts 1 to 10 and 100 to 110 come first, then those within ten of the own number, without
    // repeats or the own address. For 50 that gives 21 fixed hosts and 40 to 48, where the limit
    // of 30 cuts the list.
    const Case cases[] = {
        {"192.168.1.50",
         "1 2 3 4 5 6 7 8 9 10 100 101 102 103 104 105 106 107 108 109 110 40 41 42 43 44 45 46 47 "
         "48"},
        {"10.0.0.5",
         "1 2 3 4 6 7 8 9 10 100 101 102 103 104 105 106 107 108 109 110 11 12 13 14 15"},
        {"10.0.0.105",
         "1 2 3 4 5 6 7 8 9 10 100 101 102 103 104 106 107 108 109 110 95 96 97 98 99 111 112 113 "
         "114 115"},
        {"10.0.0.250",
         "1 2 3 4 5 6 7 8 9 10 100 101 102 103 104 105 106 107 108 109 110 240 241 242 243 244 245 "
         "246 247 248"},
        {"10.0.0.x", "1 2 3 4 5 6 7 8 9 10 100 101 102 103 104 105 106 107 108 109 110"},
        {"10.0.1", ""},
        {"10.0.0.1.2", ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> hosts = quick_scan_hosts(c.own_ip);
        EXPECT_EQ(joined(hosts), c.hosts) << c.own_ip;
        EXPECT_LE(hosts.size(), 30u) << c.own_ip;
        const std::string own(c.own_ip);
        for (const std::string& host : hosts) {
            EXPECT_EQ(host.substr(0, host.rfind('.')), own.substr(0, own.rfind('.'))) << c.own_ip;
        }
    }
}

TEST(ServerDiscovery, TheLastConnectedServerComesFirstWhenItAnswers) {
    testing::FakeHttpServer server(
        testing::answer_with(200, R"({"status":"ok","serverName":"Main till"})"));
    ConnectionConfig config = default_connection_config();
    config.last_connected_server = server.url();
    const json found = quick_scan(config, {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], json({{"ip", "127.0.0.1"},
                              {"url", server.url()},
                              {"name", "Main till"},
                              {"version", nullptr},
                              {"lastConnected", true}}));

    // Nothing is expected to listen on port 1, so the remembered server is left out of the result.
    config.last_connected_server = "http://127.0.0.1:1";
    EXPECT_EQ(quick_scan(config, {}), json::array());
}

TEST(ServerDiscovery, TheFullScanWalksEachLocalNetworkOnceOnItsPort) {
    testing::FakeHttpServer server(testing::answer_with(
        200, R"({"status":"ok","serverName":"Back office","version":"2.0.0"})"));
    const std::string url = server.url();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    // The first two addresses share 127.0.0, so that network is walked once and the server is
    // listed once; the malformed entry adds nothing.
    EXPECT_EQ(
        discover_servers({"127.0.0.77", "127.0.0.1", "not an address"}, port),
        json::array(
            {{{"ip", "127.0.0.1"}, {"url", url}, {"name", "Back office"}, {"version", "2.0.0"}}}));
    EXPECT_EQ(discover_servers({"10.0.1"}, port), json::array());
}

}  // namespace
}  // namespace tillora
