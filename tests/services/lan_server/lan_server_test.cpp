/*
 * Drives a running LAN server over loopback sockets and checks whom it lets in, what it refuses,
 * and how it starts, stops and recovers. The fixture's SetUp starts the server and reads back the
 * port and the pairing key, which the helpers then put into requests. Commands such as server_stop
 * go through the harness, while requests go through httplib, or through RawConnection where a test
 * has to leave a request half sent. The stop tests join both sides: bytes first, then the command,
 * then whatever the socket still yields.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "services/lan_server/lan_router.h"
#include "services/lan_server/pairing_key.h"
#include "services/lan_server/raw_connection.h"
#include "support/app_harness.h"
#include "util/read_file.h"

namespace tillora {
namespace {

using std::chrono::steady_clock;
using testing::RawConnection;

// A terminal whose LAN server runs on a free loopback port.
class LanServerTest : public ::testing::Test {
  protected:
    // The order matters: the port is asked for only once the server runs. A failed ASSERT here
    // keeps the test body from running, so no test goes on with port 0.
    void SetUp() override {
        ASSERT_FALSE(harness.start_lan_server().empty());
        port = harness.ok("server_status")["port"].get<int>();
        key = harness.lan_key();
    }

    httplib::Client client() const {
        // Each call gives a client with a connection of its own, and the timeouts turn a server
        // that hangs into a failed result instead of a stuck test.
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(std::chrono::seconds(2));
        client.set_read_timeout(std::chrono::seconds(5));
        return client;
    }
    httplib::Headers with_key() const { return {{"Authorization", "Bearer " + key}}; }

    testing::AppHarness harness;
    int port = 0;
    std::string key;
};

// The request a client sends for a route of the table, with its captures filled in.
std::string concrete_path(std::string_view pattern) {
    std::string path;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            // A capture whose name begins with "date" gets a day and every other one gets 7, so
            // "/x/{id}/y" becomes "/x/7/y". The index then moves to the closing brace, which the
            // loop's ++i steps over; a pattern therefore has to close each brace it opens.
            path += pattern.substr(i + 1, 4) == "date" ? "2026-01-31" : "7";
            i = pattern.find('}', i);
        } else {
            path += pattern[i];
        }
    }
    return path;
}

httplib::Result send(httplib::Client& client, std::string_view method, const std::string& path,
                     const httplib::Headers& headers) {
    if (method == "GET") return client.Get(path.c_str(), headers);
    if (method == "DELETE") return client.Delete(path.c_str(), headers);
    if (method == "POST") return client.Post(path.c_str(), headers, "{}", "application/json");
    if (method == "PUT") return client.Put(path.c_str(), headers, "{}", "application/json");
    // PATCH is what remains, so a method not named above would be sent as PATCH too.
    return client.Patch(path.c_str(), headers, "{}", "application/json");
}

TEST_F(LanServerTest, EveryRouteButHealthRefusesACallerWithoutTheKey) {
    std::string upper = key;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // No header, another scheme, a key one character short, a key in the wrong case and a key one
    // character long. The short and the long one show that a matching beginning is not enough.
    const std::vector<httplib::Headers> refused = {
        {},
        {{"Authorization", "Basic " + key}},
        {{"Authorization", "Bearer " + key.substr(0, key.size() - 1)}},
        {{"Authorization", "Bearer " + upper}},
        {{"Authorization", "Bearer " + key + "0"}},
    };
    httplib::Client http = client();
    for (const LanRouteEntry& route : lan_route_table()) {
        const std::string path = concrete_path(route.path);
        if (route.access == RouteAccess::anyone) continue;
        for (size_t i = 0; i < refused.size(); ++i) {
            auto answer = send(http, route.method, path, refused[i]);
            ASSERT_TRUE(answer) << route.method << " " << path;
            EXPECT_EQ(answer->status, 401) << route.method << " " << path << " case " << i;
            EXPECT_EQ(json::parse(answer->body), json({{"error", "Pairing key required"}}));
        }
        // The status is left open, since the route itself may refuse id 7 or the empty object;
        // only the missing challenge shows that the key was accepted.
        auto paired = send(http, route.method, path, with_key());
        ASSERT_TRUE(paired);
        // The route reads the request as its family does; the key only lets it through (a
        // wrong PIN's 401 is the route's own, without the key's challenge).
        EXPECT_FALSE(paired->has_header("WWW-Authenticate")) << route.method << " " << path;
    }
    // Outside the table the key is asked for first, so that no path is probed without it.
    EXPECT_EQ(http.Get("/api/nothing")->status, 401);
    // With the key the same path reads 404, and "BEARER" gets just as far: the scheme's name is
    // matched in any case, unlike the key itself.
    EXPECT_EQ(http.Get("/api/nothing", with_key())->status, 404);
    EXPECT_EQ(http.Get("/api/nothing", {{"Authorization", "BEARER " + key}})->status, 404);
    auto wrong_method = http.Put("/api/pins/enabled", with_key(), "{}", "application/json");
    EXPECT_EQ(wrong_method->status, 405);
    EXPECT_EQ(wrong_method->get_header_value("Allow"), "GET");
}

TEST_F(LanServerTest, HealthTellsAnUnpairedCallerOnlyTheNameAndVersion) {
    httplib::Client http = client();
    for (const char* path : {"/health", "/api/health"}) {
        const json open = json::parse(http.Get(path)->body);
        std::vector<std::string> keys;
        for (const auto& [name, value] : open.items()) keys.push_back(name);
        // The whole list is compared, so one more field shown to an unpaired caller, such as the
        // timestamp a paired one gets, fails the test.
        EXPECT_EQ(keys, (std::vector<std::string>{"server", "serverName", "status", "version"}));
        EXPECT_EQ(open["status"], "ok");
        EXPECT_EQ(open["version"], "2.0.0");
        EXPECT_EQ(open["server"], open["serverName"]);
        const json paired = json::parse(http.Get(path, with_key())->body);
        EXPECT_TRUE(paired["timestamp"].get<std::string>().ends_with("+00:00")) << paired;
    }
    const json info = json::parse(http.Get("/api/info", with_key())->body);
    EXPECT_EQ(info["businessName"], "My Business");
    EXPECT_EQ(info["version"], "2.0.0");
    // The bodies are compared as text across two requests, which holds only while the answer
    // carries nothing that changes between them, such as a time.
    EXPECT_EQ(http.Get("/api/server-info", with_key())->body,
              http.Get("/api/info", with_key())->body);
}

TEST_F(LanServerTest, ABrowserGetsNoAnswerAndNoCrossOriginHeaders) {
    struct Case {
        const char* method;
        const char* path;
        httplib::Headers headers;
    };
    // Either header is enough for a 403, whatever its value: "null" and "same-origin" are refused
    // as well, and the right key in the last two cases does not help.
    const std::vector<Case> cases = {
        {"GET", "/api/health", {{"Origin", "http://evil.example"}}},
        {"GET", "/api/health", {{"Sec-Fetch-Site", "cross-site"}}},
        {"OPTIONS", "/api/items", {{"Origin", "http://evil.example"}}},
        {"POST", "/api/items", {{"Origin", "null"}, {"Authorization", "Bearer " + key}}},
        {"GET",
         "/api/info",
         {{"Sec-Fetch-Site", "same-origin"}, {"Authorization", "Bearer " + key}}},
    };
    httplib::Client http = client();
    for (const Case& c : cases) {
        httplib::Request request;
        request.method = c.method;
        request.path = c.path;
        request.headers = c.headers;
        if (std::string_view(c.method) == "POST") {
            request.body = R"({"name":"x"})";
            request.set_header("Content-Type", "application/json");
        }
        auto answer = http.send(request);
        ASSERT_TRUE(answer) << c.method << " " << c.path;
        EXPECT_EQ(answer->status, 403) << c.method << " " << c.path;
        for (const auto& [name, value] : answer->headers) {
            // Header names have no fixed case, so the name is lowered before its beginning is
            // compared.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            EXPECT_FALSE(lower.starts_with("access-control-")) << name;
        }
    }
}

TEST_F(LanServerTest, ASecondServerOnTheSamePortFailsToBind) {
    testing::AppHarness other;
    {
        // The port is set in the state directly, so that the second terminal asks for the very one
        // the first holds. The block ends the lock before server_start works on the same state.
        LanServerState& lan = other.app().state().server_state;
        MutexLock lock(lan.mutex);
        lan.bind_address = "127.0.0.1";
        lan.port = static_cast<std::uint16_t>(port);
    }
    const std::string error = other.error("server_start");
    // Only the beginning is compared, because the reason after the colon is left to the system.
    EXPECT_TRUE(error.starts_with("Failed to bind port " + std::to_string(port) + ": ")) << error;
    EXPECT_EQ(other.ok("server_status")["running"], false);
    EXPECT_EQ(harness.ok("server_status")["running"], true);
}

TEST_F(LanServerTest, IdleKeepAliveClientsNeverDelayNewOnes) {
    std::vector<std::unique_ptr<httplib::Client>> idle;
    for (int i = 0; i < 32; ++i) {
        idle.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        idle.back()->set_keep_alive(true);
        // One answered request makes sure each idle connection is really open on the server before
        // the new clients arrive.
        ASSERT_EQ(idle.back()->Get("/api/health")->status, 200);
    }
    std::vector<std::future<double>> fresh;
    for (int i = 0; i < 32; ++i) {
        // std::launch::async gives each client its own thread; deferred calls would run one after
        // another inside get() and show nothing about load.
        fresh.push_back(std::async(std::launch::async, [this] {
            const auto start = steady_clock::now();
            httplib::Client http = client();
            auto answer = http.Get("/api/info", with_key());
            // A failed request counts as 1e9 seconds, so the one limit below catches both a
            // refusal and a delay.
            if (!answer || answer->status != 200) return 1e9;
            return std::chrono::duration<double>(steady_clock::now() - start).count();
        }));
    }
    for (auto& seconds : fresh) EXPECT_LT(seconds.get(), 1.0);
}

TEST_F(LanServerTest, AStopLetsTheRequestUnderWayFinishAndFreesThePort) {
    // This connection stays open and silent throughout, so the time limit at the end also shows
    // that a stop does not wait for idle clients.
    httplib::Client idle = client();
    idle.set_keep_alive(true);
    ASSERT_EQ(idle.Get("/api/health")->status, 200);
    RawConnection under_way(port);
    ASSERT_TRUE(under_way.connected());
    // One whole request first, so that the connection is surely taken by a worker before the stop.
    under_way.write("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_NE(under_way.read_until("\"2.0.0\"}").find("\"2.0.0\"}"), std::string::npos);
    // The head promises two bytes that are held back, which keeps the request under way while the
    // stop begins.
    under_way.write(
        "POST /api/sales HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " + key +
        "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n");
    const auto start = steady_clock::now();
    // The stop runs on another thread because this one still has to send the body the stop is
    // waiting for.
    auto stopped = std::async(std::launch::async, [this] { return harness.ok("server_stop"); });
    // The port is free as soon as the stop has begun; the request then completes.
    while (RawConnection(port).connected()) std::this_thread::yield();
    under_way.write("{}");
    // The route's own refusal of an object without an item proves that the request reached its
    // handler after the stop had begun.
    EXPECT_NE(under_way.read_all().find("Item is required"), std::string::npos);
    EXPECT_EQ(stopped.get(), json({{"success", true}}));
    EXPECT_LT(std::chrono::duration<double>(steady_clock::now() - start).count(), 3.0);
    EXPECT_EQ(harness.ok("server_status")["running"], false);
    // Stopping a stopped server still succeeds and only adds a message.
    EXPECT_EQ(harness.ok("server_stop"),
              json({{"message", "Server not running"}, {"success", true}}));
}

// A worker waiting on a paired till's connection for its next request lets a stop end it at once:
// the stop returns with the connection closed and its half-sent head unanswered.
TEST_F(LanServerTest, AStopEndsAPairedConnectionWaitingForItsNextRequest) {
    RawConnection till(port);
    ASSERT_TRUE(till.connected());
    // The blank line that ends a head is left out here: with "\r\n" added this is a whole request,
    // and alone it is a half-sent one.
    const std::string head =
        "GET /api/health HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + key + "\r\n";
    till.write(head + "\r\n");
    // Reading to the end of the first body leaves nothing of it behind, which the check for an
    // empty rest below relies on.
    ASSERT_NE(till.read_until("\"2.0.0\"}").find("200 OK"), std::string::npos);
    till.write(head);
    EXPECT_EQ(harness.ok("server_stop"), json({{"success", true}}));
    EXPECT_TRUE(till.answered_or_closed());
    EXPECT_EQ(till.read_all(), "");
}

// The interim answer is sent before the server waits for the body: a client that waits for it
// before sending its body is answered.
TEST_F(LanServerTest, AClientWaitingForTheInterimAnswerGetsItThenItsAnswer) {
    RawConnection till(port);
    ASSERT_TRUE(till.connected());
    till.write("POST /api/sales HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + key +
               "\r\nContent-Type: application/json\r\nExpect: 100-continue\r\n"
               "Content-Length: 2\r\n\r\n");
    // Reading stops at the first blank line, which ends the interim answer; the body goes out only
    // after that.
    EXPECT_TRUE(till.read_until("\r\n\r\n").starts_with("HTTP/1.1 100 "));
    till.write("{}");
    EXPECT_NE(till.read_until("Item is required").find("Item is required"), std::string::npos);
}

// This process's listening socket on the port, found among its open descriptors.
int listening_socket_on(int port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // The order of the tests sorts descriptors out: getsockopt fails on files and pipes,
        // SO_ACCEPTCONN is zero for connected sockets, and only then is the address read. The port
        // is stored in network byte order, hence ntohs.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port) {
            return fd;
        }
    }
    return -1;
}

TEST_F(LanServerTest, AServerWhoseListeningEndedByItselfReadsAsStoppedAndStartsAgain) {
    const int listener = listening_socket_on(port);
    ASSERT_GE(listener, 0);
    // What a failing network interface does to the serving task: its accept fails for good.
    ASSERT_EQ(::shutdown(listener, SHUT_RDWR), 0);
    // The server notices the failed accept in its own time, so the status is polled for at most
    // ten seconds. The loop ends quietly either way, and the checks after it decide.
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while (harness.ok("server_status")["running"] == true && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const json status = harness.ok("server_status");
    EXPECT_EQ(status["running"], false);
    EXPECT_EQ(status["urls"], json::array());
    EXPECT_EQ(harness.ok("server_start")["success"], true);
    EXPECT_EQ(harness.ok("server_status")["running"], true);
    // client() still uses the port read in SetUp, so the restart must have bound the same one.
    EXPECT_EQ(client().Get("/api/health")->status, 200);
}

TEST_F(LanServerTest, OversizedAndTooDeepBodiesAreRefusedAndTheServerKeepsAnswering) {
    struct Case {
        std::string body;
        int status;
        std::string error;  // the route's own refusal, when it is the route that answers
    };
    const size_t limit = 2 * 1024 * 1024;
    // The two quotes count towards the size: limit - 2 letters make exactly 2097152 bytes, which
    // are still read, and one letter more makes 2097153 and a 413. The brackets are well-formed
    // JSON of only 600 bytes, refused for their 300 levels. An empty `error` means that the text
    // is not compared.
    const std::vector<Case> cases = {
        // Read whole, then refused by the route as an entry without its item.
        {"\"" + std::string(limit - 2, 'a') + "\"", 400, "Item is required"},
        {"\"" + std::string(limit - 1, 'a') + "\"", 413, ""},
        {std::string(300, '[') + std::string(300, ']'), 400, ""},
        {"{\"name\":", 400, ""},
    };
    httplib::Client http = client();
    for (const Case& c : cases) {
        auto answer = http.Post("/api/sales", with_key(), c.body, "application/json");
        ASSERT_TRUE(answer) << c.body.size();
        EXPECT_EQ(answer->status, c.status) << c.body.size();
        if (!c.error.empty()) {
            EXPECT_EQ(json::parse(answer->body)["error"], c.error);
        }
        // A new connection after each refusal shows that the server itself survived, not just the
        // connection that was refused.
        EXPECT_EQ(client().Get("/api/health")->status, 200);
    }
    EXPECT_EQ(http.Post("/api/sales", with_key(), "{}", "text/plain")->status, 415);
}

TEST_F(LanServerTest, StartsOnceAndKeepsItsKeyAcrossRestarts) {
    const json again = harness.ok("server_start");
    EXPECT_EQ(again["message"], "Server already running");
    EXPECT_EQ(harness.ok("server_stop"), json({{"success", true}}));
    ASSERT_EQ(harness.ok("server_start")["success"], true);
    const std::filesystem::path file = pairing_key_path(harness.paths().data);
    // `key` was read before the stop, so a key made anew by the restart would differ from the
    // file.
    EXPECT_EQ(read_file_bytes(file), key + "\n");
    EXPECT_EQ(key.size(), 64u);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits: the owner may read and write,
    // and nobody else may do either.
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

}  // namespace
}  // namespace tillora
