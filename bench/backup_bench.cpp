// Backups of a shop of a year: 250,000 orders of 4 lines (1,000,000 sale lines), each with its
// cash row. The archive's export and import against copying the database file with `cp` (their
// checks, compression and safety copy cost a few dozen copies' time); each keeps its peak memory
// under 100 MB, since the files are streamed and never held whole.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/setup.h"
#include "db/query.h"
#include "ratio_report.h"
#include "seeded_orders.h"
#include "services/backup/backup_archive.h"
#include "support/peak_memory.h"

namespace {

using namespace tillora;
namespace fs = std::filesystem;

constexpr int k_items = 50;
constexpr int k_orders = 250'000;
constexpr int k_lines = 4;
// Orders go round the year by i % 365, so 250,000 of them put 685 orders on days 0 to 339 and 684
// on the rest.
constexpr int k_days = 365;

struct Shop {
    fs::path folder;
    std::unique_ptr<App> app;

    Shop() {
        folder = fs::temp_directory_path() / fmt::format("tillora-backup-bench-{}", getpid());
        app = setup_app(folder);
        auto connection = app->state().pool->acquire();
        db::Transaction transaction(*connection);
        bench::insert_seeded_items(*connection, k_items, 2.5);
        const bench::SeededOrder order{k_lines, k_items, 2.5};
        for (int i = 0; i < k_orders; ++i)
            bench::insert_seeded_order(*connection, order, i, bench::date_of_day(i % k_days));
        transaction.commit();
    }
    ~Shop() {
        // The app goes first, so that it no longer uses the database when the folder is deleted;
        // left to the member's own destructor, it would go only after this body.
        app.reset();
        fs::remove_all(folder);
    }
    db::DbPool& pool() { return *app->state().pool; }
    fs::path archive() const { return folder / "shop.zip"; }
};

// Built on the first call and shared by the three benchmarks, so the million lines are inserted
// once for each process.
Shop& shop() {
    static Shop instance;
    return instance;
}

void BM_BackupExport(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        const tillora::testing::PeakMemory memory;
        export_backup_zip(shop().pool(), shop().app->paths(), shop().archive());
        // Each iteration has its own reading and the highest is kept, so one heavy run is not
        // averaged away.
        peak = std::max(peak, memory.bytes());
    }
    // The reporter files this as "BM_BackupExport:peak_MB", the key the memory goal looks up;
    // under another name that goal would print as not measured.
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["database_MB"] =
        static_cast<double>(fs::file_size(shop().app->paths().database)) / 1e6;
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(shop().archive())) / 1e6;
}

void BM_BackupImport(benchmark::State& state) {
    // With the export filtered out there may be no archive yet, so it is made here, before the
    // timed loop.
    if (!fs::exists(shop().archive()))
        export_backup_zip(shop().pool(), shop().app->paths(), shop().archive());
    double peak = 0;
    for (auto _ : state) {
        const tillora::testing::PeakMemory memory;
        import_backup_zip(shop().pool(), shop().app->paths(), shop().archive());
        peak = std::max(peak, memory.bytes());
    }
    state.counters["peak_MB"] = peak / 1e6;
}

void BM_CopyDatabaseWithCp(benchmark::State& state) {
    const fs::path copy = shop().folder / "copied.db";
    const std::string command =
        fmt::format("cp '{}' '{}'", shop().app->paths().database.string(), copy.string());
    for (auto _ : state) {
        // The reporter passes over a run with an error, so both time goals then print as not
        // measured.
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    fs::remove(copy);
}

BENCHMARK(BM_CopyDatabaseWithCp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupImport)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool registered = [] {
    // Real times are divided: an export of 2,000 ms against a copy of 50 ms gives 40, within the
    // goal of 50.
    bench::add_ratio({"BM_BackupExport", "BM_CopyDatabaseWithCp",
                      "archive export of 1,000,000 sale lines per cp of the database", 50});
    bench::add_ratio({"BM_BackupImport", "BM_CopyDatabaseWithCp",
                      "archive import of 1,000,000 sale lines per cp of the database", 50});
    // With a counter named and no denominator, the figure is the counter itself, not a ratio.
    bench::add_ratio({"BM_BackupExport", "", "archive export peak memory (MB)", 100, "peak_MB"});
    bench::add_ratio({"BM_BackupImport", "", "archive import peak memory (MB)", 100, "peak_MB"});
    return true;
}();

}  // namespace
