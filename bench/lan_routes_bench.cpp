// The LAN routes against the terminal's own commands and a bare HTTP server. Goals: GET
// /api/items over 100,000 products at most 1.5 times `items_get_all` on the server itself; GET
// /api/items/{id} from 8 and from 32 keep-alive clients at most 3 times a bare cpp-httplib server
// doing the same lookup on the same database at its best; the 99th percentile of one such
// request with 32 clients at once, on both servers, reported as a counter; and the median and 99th
// percentile of a client till's GET /api/items/{id} while 1,000 unpaired connections trickle their
// heads beside it (goal: p99 under 50 ms).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/setup.h"
#include "db/query.h"
#include "paired_lan_server.h"
#include "ratio_report.h"
#include "raw_json.h"
#include "services/lan_server/unpaired_crowd.h"

namespace {

using namespace tillora;

constexpr int k_items = 100'000;

bench::LanBenchTerminal& fixture() {
    static bench::LanBenchTerminal instance("lan-routes", k_items);
    return instance;
}

// The item lookup at its best on a raw sqlite3 connection of the serving thread's own, its
// statement prepared once and its row written as JSON text directly.
class RawItemLookup {
  public:
    explicit RawItemLookup(const std::filesystem::path& database) {
        sqlite3_open_v2(database.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_db,
                           "SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM items i "
                           "LEFT JOIN stock s ON i.id = s.item_id WHERE i.id = ?1",
                           -1, &m_stmt, nullptr);
    }
    ~RawItemLookup() {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    RawItemLookup(const RawItemLookup&) = delete;
    RawItemLookup& operator=(const RawItemLookup&) = delete;

    std::string json_of(std::int64_t id) {
        sqlite3_reset(m_stmt);
        sqlite3_bind_int64(m_stmt, 1, id);
        std::string text = bench::rows_json(m_stmt).text;
        // One object, not a list of one.
        return text.size() > 2 ? text.substr(1, text.size() - 2) : "null";
    }

  private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// cpp-httplib listens with a backlog of 5, which drops the connects of 32 clients at once to a
// retry a second later; the LAN server listens with a longer one, and so does the bare server.
class LongBacklogServer final : public httplib::Server {
  public:
    void listen_longer() { ::listen(svr_sock_, 128); }
};

// A bare cpp-httplib server doing the route's work at its best: the same lookup on the same
// database, with keep-alive connections kept as long as the LAN server keeps them and a thread
// for every client.
struct BareServer {
    LongBacklogServer server;
    std::thread thread;
    int port = 0;

    BareServer() {
        const std::filesystem::path database = fixture().app->paths().database;
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(1000);
        server.set_keep_alive_timeout(2);
        server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        server.Get(R"(/api/items/(\d+))",
                   [database](const httplib::Request& request, httplib::Response& response) {
                       thread_local RawItemLookup lookup(database);
                       response.set_content(lookup.json_of(std::stoll(request.matches[1])),
                                            "application/json");
                   });
        port = server.bind_to_any_port("127.0.0.1");
        server.listen_longer();
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~BareServer() {
        server.stop();
        thread.join();
    }
};

BareServer& bare_server() {
    static BareServer instance;
    return instance;
}

httplib::Client keep_alive_client(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_read_timeout(std::chrono::seconds(60));
    return client;
}

void BM_LanItemsGetAll(benchmark::State& state) {
    httplib::Client client = keep_alive_client(fixture().port);
    for (auto _ : state) {
        auto answer = client.Get("/api/items", fixture().headers);
        if (!answer || answer->status != 200) state.SkipWithError("GET /api/items failed");
        benchmark::DoNotOptimize(answer);
    }
}

void BM_ItemsGetAllCommand(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = bench::dispatch_text(*fixture().app, "items_get_all", json::object());
        benchmark::DoNotOptimize(text);
    }
}

// One keep-alive client per benchmark thread.
void get_by_id(benchmark::State& state, int port, const httplib::Headers& headers) {
    httplib::Client client = keep_alive_client(port);
    int id = 1 + state.thread_index() * 997;
    for (auto _ : state) {
        auto answer = client.Get("/api/items/" + std::to_string(id), headers);
        if (!answer || answer->status != 200) state.SkipWithError("GET by id failed");
        id = id % k_items + 1;
    }
}

void BM_LanItemById(benchmark::State& state) {
    get_by_id(state, fixture().port, fixture().headers);
}

void BM_BareServerItemById(benchmark::State& state) { get_by_id(state, bare_server().port, {}); }

// 32 clients at once, each sending its share of requests; the counter is the slowest 1 %.
void p99_at_32_clients(benchmark::State& state, int port, const httplib::Headers& headers) {
    constexpr int k_clients = 32;
    constexpr int k_requests = 100;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(k_clients);
        std::vector<std::thread> clients;
        for (int c = 0; c < k_clients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client = keep_alive_client(port);
                for (int i = 0; i < k_requests; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    client.Get("/api/items/" + std::to_string(1 + c * 1000 + i), headers);
                    latencies[c].push_back(std::chrono::duration<double, std::milli>(
                                               std::chrono::steady_clock::now() - start)
                                               .count());
                }
            });
        }
        for (std::thread& client : clients) client.join();
        std::vector<double> all;
        for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
        std::sort(all.begin(), all.end());
        state.counters["p99_ms"] = all[all.size() * 99 / 100];
    }
}

void BM_LanItemByIdP99At32Clients(benchmark::State& state) {
    p99_at_32_clients(state, fixture().port, fixture().headers);
}

void BM_BareServerP99At32Clients(benchmark::State& state) {
    p99_at_32_clients(state, bare_server().port, {});
}

// A client till asks with a new connection per request, as its forwarded commands do; the
// requests are spread over a few seconds, so that they meet the slow connections' turnover too.
void BM_LanItemByIdBesideSlowConnections(benchmark::State& state) {
    constexpr int k_slow = 1000;
    constexpr int k_requests = 200;
    const auto k_budget = std::chrono::seconds(30);
    for (auto _ : state) {
        state.PauseTiming();
        // A header line a second, from several addresses, so that the server's bound per address
        // leaves them all in.
        testing::UnpairedCrowd slow(fixture().port, {.count = k_slow,
                                                     .per_address = 20,
                                                     .first = 2,
                                                     .half_idle = false,
                                                     .pass = std::chrono::seconds(1)});
        // Long enough for every slow connection to have been accepted and read from.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        state.ResumeTiming();
        std::vector<double> latencies;
        int failed = 0;
        const auto end = std::chrono::steady_clock::now() + k_budget;
        for (int i = 0; i < k_requests && std::chrono::steady_clock::now() < end; ++i) {
            httplib::Client client("127.0.0.1", fixture().port);
            client.set_read_timeout(std::chrono::seconds(10));
            const auto start = std::chrono::steady_clock::now();
            auto answer = client.Get("/api/items/" + std::to_string(1 + i * 97), fixture().headers);
            latencies.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (!answer || answer->status != 200) ++failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
        state.counters["answered"] = static_cast<double>(latencies.size() - failed);
        state.counters["failed"] = failed;
        state.counters["slow_reopened"] = slow.closed_by_server();
    }
}

BENCHMARK(BM_LanItemsGetAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsGetAllCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanItemById)->Threads(8)->Threads(32)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareServerItemById)
    ->Threads(8)
    ->Threads(32)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanItemByIdP99At32Clients)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareServerP99At32Clients)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanItemByIdBesideSlowConnections)->Iterations(1)->Unit(benchmark::kMillisecond);

const bool k_ratios_registered =
    bench::add_ratio(
        {"BM_LanItemsGetAll", "BM_ItemsGetAllCommand", "GET /api/items / items_get_all", 1.5}) &&
    bench::add_ratio({"BM_LanItemById/real_time/threads:8",
                      "BM_BareServerItemById/real_time/threads:8",
                      "GET /api/items/{id} / bare server, 8 clients", 3.0}) &&
    bench::add_ratio({"BM_LanItemById/real_time/threads:32",
                      "BM_BareServerItemById/real_time/threads:32",
                      "GET /api/items/{id} / bare server, 32 clients", 3.0}) &&
    bench::add_ratio({"BM_LanItemByIdBesideSlowConnections", "",
                      "GET /api/items/{id} p99 ms beside 1,000 slow unpaired connections", 50.0,
                      "p99_ms"});

}  // namespace
