// The LAN routes against the terminal's own commands and a bare HTTP server. Goals: GET
// /api/items over 100,000 products at most 1.5 times `items_get_all` on the server itself; GET
// /api/items/{id} from 8 keep-alive clients at most 3 times a bare cpp-httplib server answering a
// fixed 200-byte JSON the same way; and the 99th percentile of one such request with 32 clients at
// once, reported as a counter.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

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
#include "seeded_catalogue.h"

namespace {

using namespace tillora;

constexpr int k_items = 100'000;

struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<App> app;
    int port = 0;
    httplib::Headers headers;

    Fixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("tillora-lan-routes-bench-" + std::to_string(getpid()));
        app = setup_app(folder);
        bench::seed_products(*app->state().pool, k_items);
        const bench::PairedLanServer server = bench::start_paired_lan_server(*app);
        port = server.port;
        headers = server.headers;
    }
    ~Fixture() {
        bench::dispatch_text(*app, "server_stop", json::object());
        app.reset();
        std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// A bare server answering every GET with the same 200 bytes of JSON, set up as the LAN server is.
struct BareServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    BareServer() {
        const std::string body = "{\"name\":\"" + std::string(190, 'x') + "\"}";
        server.set_tcp_nodelay(true);
        server.Get(R"(/[\s\S]*)", [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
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

void BM_BareServerFixedAnswer(benchmark::State& state) { get_by_id(state, bare_server().port, {}); }

// 32 clients at once, each sending its share of requests; the counter is the slowest 1 %.
void BM_LanItemByIdP99At32Clients(benchmark::State& state) {
    constexpr int k_clients = 32;
    constexpr int k_requests = 100;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(k_clients);
        std::vector<std::thread> clients;
        for (int c = 0; c < k_clients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client = keep_alive_client(fixture().port);
                for (int i = 0; i < k_requests; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    client.Get("/api/items/" + std::to_string(1 + c * 1000 + i), fixture().headers);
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

BENCHMARK(BM_LanItemsGetAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsGetAllCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanItemById)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareServerFixedAnswer)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanItemByIdP99At32Clients)->Iterations(3)->Unit(benchmark::kMillisecond);

const bool k_ratios_registered =
    bench::add_ratio(
        {"BM_LanItemsGetAll", "BM_ItemsGetAllCommand", "GET /api/items / items_get_all", 1.5}) &&
    bench::add_ratio({"BM_LanItemById/real_time/threads:8",
                      "BM_BareServerFixedAnswer/real_time/threads:8",
                      "GET /api/items/{id} / bare server, 8 clients", 3.0});

}  // namespace
