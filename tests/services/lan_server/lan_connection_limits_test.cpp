#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/lan_server/lan_server.h"
#include "services/lan_server/raw_connection.h"
#include "services/lan_server/unpaired_crowd.h"
#include "support/app_harness.h"

namespace tillora {
namespace {

using std::chrono::steady_clock;
using testing::RawConnection;

// The start of a request whose head never ends, as a slow or hostile device sends it.
constexpr std::string_view k_slow_start = "GET /api/items HTTP/1.1\r\nHost: till\r\n";
constexpr std::string_view k_health = "GET /health HTTP/1.1\r\nHost: till\r\n\r\n";

// A terminal whose LAN server runs on a free loopback port, met by devices that hold connections.
class LanConnectionLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(harness.start_lan_server().empty());
        port = harness.ok("server_status")["port"].get<int>();
        key = harness.lan_key();
    }

    // Whether a paired till, on a fresh connection as its commands make them, gets the catalogue.
    bool paired_till_answered() const {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::seconds(30));
        auto answer = client.Get("/api/items", {{"Authorization", "Bearer " + key}});
        return answer && answer->status == 200;
    }

    // Whether a paired request on a connection kept open is answered as paired.
    bool paired_answered_on(RawConnection& connection) const {
        connection.write("GET /api/health HTTP/1.1\r\nHost: till\r\nAuthorization: Bearer " + key +
                         "\r\n\r\n");
        const std::string answer = connection.read_until("\"2.0.0\"}");
        return answer.starts_with("HTTP/1.1 200 ") && answer.find("timestamp") != std::string::npos;
    }

    testing::AppHarness harness;
    int port = 0;
    std::string key;
};

TEST_F(LanConnectionLimits, AHeadStillArrivingAfterTheTimeLimitIsClosedUnanswered) {
    RawConnection slow(port);
    ASSERT_TRUE(slow.connected());
    slow.write(k_slow_start);
    // A header line every half second: a wait per read alone would never end the connection.
    bool closed = false;
    const auto give_up = steady_clock::now() + 5 * k_request_head_time;
    while (!closed && steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        closed = slow.answered_or_closed();
        slow.write("X-Slow: 1\r\n");
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(slow.read_all(), "");
    EXPECT_TRUE(paired_till_answered());
}

// A paired till's kept-alive connection, which waits for its next request on the worker that
// served it, keeps the times of every connection: idle past the keep-alive time, or sending its
// next head too slowly, it is closed unanswered.
TEST_F(LanConnectionLimits, APairedConnectionIdleOrSlowWithItsNextHeadIsClosedUnanswered) {
    struct Case {
        const char* name;
        bool trickles;  // sends the start of a head, then a header line every half second
    };
    const Case cases[] = {{"idle after its answer", false}, {"its next head trickling", true}};
    for (const Case& c : cases) {
        RawConnection till(port);
        ASSERT_TRUE(till.connected()) << c.name;
        ASSERT_TRUE(paired_answered_on(till)) << c.name;
        if (c.trickles) till.write(k_slow_start);
        bool closed = false;
        const auto give_up = steady_clock::now() + 5 * k_request_head_time;
        while (!closed && steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            closed = till.answered_or_closed();
            if (c.trickles) till.write("X-Slow: 1\r\n");
        }
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(till.read_all(), "") << c.name;
    }
    EXPECT_TRUE(paired_till_answered());
}

TEST_F(LanConnectionLimits, APairedTillIsAnsweredWhileManySlowConnectionsWait) {
    constexpr int k_slow = 300;  // more than the server has workers
    constexpr int k_per_address = 20;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < k_slow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port, 2 + i / k_per_address));
        ASSERT_TRUE(slow.back()->connected()) << i;
        slow.back()->write(k_slow_start);
    }
    EXPECT_TRUE(paired_till_answered());
    // Answered before the slow connections' time ran out: every one still waits for its head.
    int waiting = 0;
    for (const auto& connection : slow) waiting += connection->answered_or_closed() ? 0 : 1;
    EXPECT_EQ(waiting, k_slow);
}

TEST_F(LanConnectionLimits, OverItsAddressesBoundTheLongestWaitingUnpairedConnectionIsClosed) {
    // A till's kept-alive connection, paired by its first request, is the longest waiting of all.
    RawConnection paired(port, 9);
    ASSERT_TRUE(paired.connected());
    EXPECT_TRUE(paired_answered_on(paired));
    std::vector<std::unique_ptr<RawConnection>> held;
    for (size_t i = 0; i < k_connections_per_address; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, 9));
        ASSERT_TRUE(held.back()->connected()) << i;
    }
    RawConnection newest(port, 9);
    ASSERT_TRUE(newest.connected());
    newest.write(k_health);
    EXPECT_NE(newest.read_until("\"2.0.0\"}").find("200 OK"), std::string::npos);
    EXPECT_EQ(held.front()->read_all(), "");
    int open = 0;
    for (const auto& connection : held) open += connection->answered_or_closed() ? 0 : 1;
    EXPECT_EQ(open, static_cast<int>(k_connections_per_address) - 1);
    EXPECT_TRUE(paired_answered_on(paired));
    // Another device is not held back by it, nor is one of the held connections.
    RawConnection other(port, 10);
    other.write(k_health);
    EXPECT_NE(other.read_until("\"2.0.0\"}").find("200 OK"), std::string::npos);
    held.back()->write(k_health);
    EXPECT_NE(held.back()->read_until("\"2.0.0\"}").find("200 OK"), std::string::npos);
}

TEST_F(LanConnectionLimits,
       APairedTillIsAnsweredEveryTimeBesideAThousandUnpairedConnectionsOfItsAddress) {
    constexpr int k_crowd = 1000;
    constexpr int k_reads = 300;
    // Both ends of every connection are in this process.
    constexpr rlim_t k_files = 2 * k_crowd + 200;
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_max < k_files)
        GTEST_SKIP() << "needs " << k_files << " open files, the hard limit is " << files.rlim_max;
    files.rlim_cur = std::max(files.rlim_cur, files.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);

    testing::UnpairedCrowd crowd(port, {.count = k_crowd, .per_address = k_crowd});
    // The server holds the most its bound lets the address hold, and has closed the rest.
    const int over_bound = k_crowd - static_cast<int>(k_connections_per_address);
    ASSERT_TRUE(crowd.wait_closed(over_bound, std::chrono::seconds(30)));
    int answered = 0;
    // A new connection for each read, as a till's commands make them, then one kept alive.
    for (int i = 0; i < k_reads; ++i) answered += paired_till_answered() ? 1 : 0;
    RawConnection kept(port);
    ASSERT_TRUE(kept.connected());
    for (int i = 0; i < k_reads; ++i) answered += paired_answered_on(kept) ? 1 : 0;
    EXPECT_EQ(answered, 2 * k_reads);
}

TEST_F(LanConnectionLimits, AStrangersBodyForAnOpenRouteIsRefusedUnread) {
    RawConnection device(port);
    device.write("GET /health HTTP/1.1\r\nHost: till\r\nContent-Length: 1000\r\n\r\n");
    const std::string answer = device.read_all();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413 ")) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_NE(answer.find("length limit exceeded"), std::string::npos) << answer;
}

// The number of answers in what a server sent back.
size_t answers_in(std::string_view sent) {
    size_t count = 0;
    for (size_t at = sent.find("HTTP/1.1 "); at != std::string_view::npos;
         at = sent.find("HTTP/1.1 ", at + 1)) {
        if (at == 0 || sent.substr(at - 2, 2) == "\r\n") ++count;
    }
    return count;
}

TEST_F(LanConnectionLimits, NothingInARefusedRequestsUnreadBodyIsAnswered) {
    const std::string with_key = "Authorization: Bearer " + key + "\r\n";
    const std::string packed_request =
        "GET /api/health HTTP/1.1\r\nHost: till\r\n" + with_key + "\r\n";
    struct Case {
        const char* name;
        std::string head;  // up to the line before the blank line; the body follows
        size_t packed;     // requests packed in the body
        std::string status;
    };
    const std::vector<Case> cases = {
        {"a stranger's body for an open route", "GET /health HTTP/1.1\r\nHost: till\r\n", 100,
         "413"},
        {"the same, 3 MiB of requests", "GET /health HTTP/1.1\r\nHost: till\r\n", 40'000, "413"},
        {"a body without the key", "POST /api/sales HTTP/1.1\r\nHost: till\r\n", 100, "401"},
        {"a paired body for no route", "POST /api/nowhere HTTP/1.1\r\nHost: till\r\n" + with_key,
         100, "404"},
        {"a paired chunked body that is not chunked",
         "POST /api/sales HTTP/1.1\r\nHost: till\r\nContent-Type: application/json\r\n" + with_key +
             "Transfer-Encoding: chunked\r\n",
         100, "400"},
    };
    for (const Case& c : cases) {
        std::string body;
        for (size_t i = 0; i < c.packed; ++i) body += packed_request;
        std::string head = c.head;
        if (head.find("Content-Length") == std::string::npos &&
            head.find("Transfer-Encoding") == std::string::npos)
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        RawConnection device(port);
        ASSERT_TRUE(device.connected()) << c.name;
        // Sent from a thread of its own: a server that stops reading leaves the rest unsent.
        std::thread sender([&] { device.write(head + "\r\n" + body); });
        const std::string answer = device.read_all();
        sender.join();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + c.status + " ")) << c.name << ": " << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.name;
        EXPECT_EQ(answers_in(answer), 1U) << c.name;
    }
    // A client that sent an oversized body is answered on its next connection.
    EXPECT_TRUE(paired_till_answered());
}

}  // namespace
}  // namespace tillora
