// The LAN routes against the terminal's own commands and a bare HTTP server. Goals: GET
// /api/items over 100,000 products at most 1.5 times `items_get_all` on the server itself; GET
// /api/items/{id} from 1, 8 and 32 keep-alive clients at most 1.5 times a bare cpp-httplib server
// doing the same lookup on the same database at its best, both in time per request and in the 99th
// percentile of one request (a counter of its own run); and the median and 99th percentile of a
// client till's GET /api/items/{id} while 1,000 unpaired connections trickle their heads beside it
// (goal: p99 under 50 ms).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/setup.h"
#include "bare_http_server.h"
#include "db/query.h"
#include "paired_lan_server.h"
#include "process_cpu.h"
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

// A bare cpp-httplib server doing the route's work at its best: the same lookup on the same
// database.
bench::BareHttpServer& bare_server() {
    static bench::BareHttpServer instance([](httplib::Server& server) {
        server.Get(R"(/api/items/(\d+))",
                   [database = fixture().app->paths().database](const httplib::Request& request,
                                                                httplib::Response& response) {
                       thread_local RawItemLookup lookup(database);
                       response.set_content(lookup.json_of(std::stoll(request.matches[1])),
                                            "application/json");
                   });
    });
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

// One keep-alive client per benchmark thread; the first thread also counts the cores the process
// kept busy meanwhile.
void get_by_id(benchmark::State& state, int port, const httplib::Headers& headers) {
    httplib::Client client = keep_alive_client(port);
    int id = 1 + state.thread_index() * 997;
    std::optional<bench::ProcessCpu> cpu;
    for (auto _ : state) {
        if (!cpu) cpu.emplace();
        auto answer = client.Get("/api/items/" + std::to_string(id), headers);
        if (!answer || answer->status != 200) state.SkipWithError("GET by id failed");
        id = id % k_items + 1;
    }
    if (state.thread_index() == 0 && cpu) state.counters["cpu_cores"] = cpu->cores();
}

void BM_LanItemById(benchmark::State& state) {
    get_by_id(state, fixture().port, fixture().headers);
}

void BM_BareServerItemById(benchmark::State& state) { get_by_id(state, bare_server().port(), {}); }

// state.range(0) clients at once, each sending its share of at least 3,200 requests in all; the
// counter is the slowest 1 %.
void p99_of_clients(benchmark::State& state, int port, const httplib::Headers& headers) {
    const int clients_at_once = static_cast<int>(state.range(0));
    const int requests = std::max(100, 3200 / clients_at_once);
    for (auto _ : state) {
        const bench::ProcessCpu cpu;
        std::vector<std::vector<double>> latencies(clients_at_once);
        std::vector<std::thread> clients;
        for (int c = 0; c < clients_at_once; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client = keep_alive_client(port);
                for (int i = 0; i < requests; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    client.Get("/api/items/" + std::to_string(1 + (c * 3163 + i) % k_items),
                               headers);
                    latencies[c].push_back(std::chrono::duration<double, std::milli>(
                                               std::chrono::steady_clock::now() - start)
                                               .count());
                }
            });
        }
        for (std::thread& client : clients) client.join();
        state.counters["cpu_cores"] = cpu.cores();
        std::vector<double> all;
        for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
        std::sort(all.begin(), all.end());
        state.counters["p99_ms"] = all[all.size() * 99 / 100];
    }
}

void BM_LanItemByIdP99(benchmark::State& state) {
    p99_of_clients(state, fixture().port, fixture().headers);
}

void BM_BareServerItemByIdP99(benchmark::State& state) {
    p99_of_clients(state, bare_server().port(), {});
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
// Both servers are timed with 1, 8 and 32 clients at once.
void at_each_client_count(benchmark::internal::Benchmark* run) {
    run->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->Unit(benchmark::kMicrosecond);
}
void p99_at_each_client_count(benchmark::internal::Benchmark* run) {
    run->ArgName("clients")->Arg(1)->Arg(8)->Arg(32)->Iterations(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LanItemById)->Apply(at_each_client_count);
BENCHMARK(BM_BareServerItemById)->Apply(at_each_client_count);
BENCHMARK(BM_LanItemByIdP99)->Apply(p99_at_each_client_count);
BENCHMARK(BM_BareServerItemByIdP99)->Apply(p99_at_each_client_count);
BENCHMARK(BM_LanItemByIdBesideSlowConnections)->Iterations(1)->Unit(benchmark::kMillisecond);

// The LAN server's rate and slowest 1 % against the bare server's, at each number of clients.
const bench::Ratio k_item_by_id_ratios[] = {
    {"BM_LanItemById/real_time/threads:1", "BM_BareServerItemById/real_time/threads:1",
     "GET /api/items/{id} / bare server, 1 client", 1.5},
    {"BM_LanItemById/real_time/threads:8", "BM_BareServerItemById/real_time/threads:8",
     "GET /api/items/{id} / bare server, 8 clients", 1.5},
    {"BM_LanItemById/real_time/threads:32", "BM_BareServerItemById/real_time/threads:32",
     "GET /api/items/{id} / bare server, 32 clients", 1.5},
    {"BM_LanItemByIdP99/clients:1", "BM_BareServerItemByIdP99/clients:1",
     "GET /api/items/{id} p99 / bare server's, 1 client", 1.5, "p99_ms"},
    {"BM_LanItemByIdP99/clients:8", "BM_BareServerItemByIdP99/clients:8",
     "GET /api/items/{id} p99 / bare server's, 8 clients", 1.5, "p99_ms"},
    {"BM_LanItemByIdP99/clients:32", "BM_BareServerItemByIdP99/clients:32",
     "GET /api/items/{id} p99 / bare server's, 32 clients", 1.5, "p99_ms"},
};

bool add_ratios(const auto& ratios) {
    for (const bench::Ratio& ratio : ratios) bench::add_ratio(ratio);
    return true;
}

const bool k_ratios_registered =
    bench::add_ratio(
        {"BM_LanItemsGetAll", "BM_ItemsGetAllCommand", "GET /api/items / items_get_all", 1.5}) &&
    add_ratios(k_item_by_id_ratios) &&
    bench::add_ratio({"BM_LanItemByIdBesideSlowConnections", "",
                      "GET /api/items/{id} p99 ms beside 1,000 slow unpaired connections", 50.0,
                      "p99_ms"});

}  // namespace
