// A paired till's GET /api/items/{id}, each on a new connection as its forwarded commands make
// them, from the loopback address 127.0.0.1 that 1,000 unpaired connections share with it (half of
// them idle, half trickling a head that never ends), and beside no such connections. Reported
// per run: the median, 99th percentile and slowest read, and how many were answered. Goal: the
// 99th percentile beside the crowd at most 50 ms.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "paired_lan_server.h"
#include "ratio_report.h"
#include "services/lan_server/unpaired_crowd.h"

namespace {

using namespace tillora;

constexpr int k_items = 1000;

// The crowd's two ends are both in this process, and the server's bounds follow the limit it
// starts with.
void raise_open_file_limit() {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

bench::LanBenchTerminal& fixture() {
    static bench::LanBenchTerminal instance("lan-own-address", k_items);
    return instance;
}

void BM_PairedReadBesideItsAddressesCrowd(benchmark::State& state) {
    raise_open_file_limit();
    const int crowd_size = static_cast<int>(state.range(0));
    constexpr int k_reads = 500;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<testing::UnpairedCrowd> crowd;
        if (crowd_size > 0)
            crowd.emplace(fixture().port,
                          testing::CrowdShape{.count = crowd_size, .per_address = crowd_size});
        state.ResumeTiming();
        std::vector<double> latencies;
        int failed = 0;
        for (int i = 0; i < k_reads; ++i) {
            httplib::Client client("127.0.0.1", fixture().port);
            client.set_read_timeout(std::chrono::seconds(10));
            const auto start = std::chrono::steady_clock::now();
            auto answer =
                client.Get("/api/items/" + std::to_string(1 + i % k_items), fixture().headers);
            latencies.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (!answer || answer->status != 200) ++failed;
        }
        std::sort(latencies.begin(), latencies.end());
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
        state.counters["max_ms"] = latencies.back();
        state.counters["answered"] = static_cast<double>(k_reads - failed);
        state.counters["crowd_closed"] = crowd ? crowd->closed_by_server() : 0;
    }
}

BENCHMARK(BM_PairedReadBesideItsAddressesCrowd)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const bool k_ratio_registered = bench::add_ratio(
    {"BM_PairedReadBesideItsAddressesCrowd/1000", "",
     "GET /api/items/{id} p99 ms beside 1,000 unpaired connections of its own address", 50.0,
     "p99_ms"});

}  // namespace
