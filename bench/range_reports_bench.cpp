// The range reports of a whole year: 100,000 orders of 10 lines (1,000,000 sale lines) over 365
// days, each order with its cash row. Each report is measured twice, the way the files were made
// before (the range's report data gathered whole, then written) and as they are made now (rows
// streamed from the statements to the file), with the time, the peak memory above the idle
// process (VmHWM) and what the process keeps resident after. Goals: the year's workbook is
// refused before any work; the streamed year PDF stays within 200 MB above idle and at most 3
// times the raw statements' time, and within 1.2 times the processor time of its floor (the same
// report with every distinct text shaped once and drawn as bare glyphs); after a report the
// process is back within 50 MB of idle.
//
// A client terminal's read of the year's report rows over a throttled 100 Mbit/s loopback stays
// within the client's 30-s limit, with both terminals together within 200 MB above idle.
//
// The seeded year takes a while, so it is built once into a file in the temporary folder
// (tillora-range-year-seed.db) and copied from there on later runs.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/setup.h"
#include "db/query.h"
#include "paired_lan_server.h"
#include "ratio_report.h"
#include "seeded_orders.h"
#include "services/http/api_client.h"
#include "services/reports/report_data.h"
#include "services/reports/report_pdf.h"
#include "services/reports/report_piece_source.h"
#include "services/reports/report_stream.h"
#include "services/reports/report_workbook.h"
#include "support/peak_memory.h"
#include "support/report_json_files.h"
#include "throttled_proxy.h"
#include "util/command_error.h"

namespace {

using namespace tillora;
using bench::date_of_day;
namespace fs = std::filesystem;

constexpr int k_items = 50;
constexpr int k_orders = 100'000;
constexpr int k_lines = 10;
constexpr int k_days = 365;

const std::string k_start = date_of_day(0);
const std::string k_end = date_of_day(k_days - 1);

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double resident_mb() { return tillora::testing::PeakMemory::status_kb("VmRSS:") / 1024.0; }

struct YearShop {
    fs::path folder;
    std::unique_ptr<App> app;

    YearShop() {
        folder = fs::temp_directory_path() / fmt::format("tillora-range-bench-{}", getpid());
        const fs::path seed = fs::temp_directory_path() / "tillora-range-year-seed.db";
        app = setup_app(folder);
        if (fs::exists(seed)) {
            const fs::path database = app->paths().database;
            app.reset();
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database.string() + suffix);
            fs::copy_file(seed, database);
            app = setup_app(folder);
            return;
        }
        auto connection = app->state().pool->acquire();
        {
            db::Transaction transaction(*connection);
            bench::insert_seeded_items(*connection, k_items, 2.5);
            const bench::SeededOrder order{k_lines, k_items, 2.5};
            for (int i = 0; i < k_orders; ++i) {
                bench::insert_seeded_order(*connection, order, i, date_of_day(i % k_days));
            }
            transaction.commit();
        }
        db::execute(*connection, "VACUUM INTO ?1", {seed.string()});
    }
    ~YearShop() {
        app.reset();
        fs::remove_all(folder);
    }
    db::DbPool& pool() { return *app->state().pool; }
    fs::path reports() const { return folder / "reports"; }
};

YearShop& year_shop() {
    static YearShop shop;
    return shop;
}

enum class Way { gathered, streamed };

struct Figures {
    double seconds = 0;
    double cpu_seconds = 0;
    double peak_mb = 0;
    double kept_mb = 0;
    bool refused = false;
};

// One report of the year, timed, with its peak above the idle process and what stays after.
template <class Write>
Figures measure(Write write) {
    malloc_trim(0);
    const double idle = resident_mb();
    const tillora::testing::PeakMemory memory;
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    try {
        write();
    } catch (const CommandError& error) {
        figures.refused = true;
        fmt::print(stderr, "  answered: {}\n", error.what());
    }
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpu_seconds = process_cpu_seconds() - cpu_start;
    figures.peak_mb = memory.bytes() / 1e6;
    figures.kept_mb = resident_mb() - idle;
    return figures;
}

void report(benchmark::State& state, const Figures& figures) {
    state.counters["seconds"] = figures.seconds;
    state.counters["cpu_seconds"] = figures.cpu_seconds;
    state.counters["peak_MB"] = figures.peak_mb;
    state.counters["kept_MB"] = figures.kept_mb;
    state.counters["not_refused"] = figures.refused ? 0 : 1;
}

// The year's report written by one of the two overloads of `write`, gathered or streamed as the
// run's argument says, measured and reported.
template <class Write>
void year_report(benchmark::State& state, Write write) {
    YearShop& shop = year_shop();
    const Way way = static_cast<Way>(state.range(0));
    Figures figures;
    for (auto _ : state) {
        figures = measure([&] {
            if (way == Way::gathered) {
                const ReportData data = gather_range_report(shop.pool(), k_start, k_end);
                write(shop.reports(), data);
            } else {
                ReportStream stream(shop.pool(), {true, k_start, k_end});
                write(shop.reports(), stream);
            }
        });
    }
    report(state, figures);
}

void BM_RangeYearWorkbook(benchmark::State& state) {
    year_report(state, [](const fs::path& folder, auto& source) {
        write_range_excel(folder, k_start, k_end, source);
    });
}

// The range's section statements on a bare connection, every column of every row read.
double raw_statements_seconds(YearShop& shop) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(shop.app->paths().database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* statements[] = {
        "SELECT s.id, s.customer_id, s.item_id, s.quantity, s.selling_price, s.total_amount, "
        "s.payment_method, s.notes, s.date, s.created_at, i.name, i.category, c.name, c.phone FROM "
        "sales s JOIN items i ON s.item_id = i.id LEFT JOIN customers c ON s.customer_id = c.id "
        "WHERE s.date BETWEEN ?1 AND ?2 ORDER BY s.date DESC, s.created_at DESC",
        "SELECT id, type, amount, category, description, date, created_at FROM cash_flow WHERE "
        "date BETWEEN ?1 AND ?2 ORDER BY date DESC, created_at DESC",
        "SELECT o.id, o.date, o.customer_id, o.payment_method, o.subtotal, o.total_amount, "
        "o.discount_percent, o.discount_amount, o.tax_amount, o.status, o.notes, o.created_at, "
        "c.name, c.phone, (SELECT COUNT(*) FROM sales s WHERE s.order_id = o.id) FROM orders o "
        "LEFT JOIN customers c ON o.customer_id = c.id WHERE o.date BETWEEN ?1 AND ?2 ORDER BY "
        "o.date DESC, o.created_at DESC",
    };
    const auto start = std::chrono::steady_clock::now();
    for (const char* sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, k_start.data(), static_cast<int>(k_start.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, k_end.data(), static_cast<int>(k_end.size()), SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
            }
        }
        sqlite3_finalize(stmt);
    }
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
    return spent;
}

void BM_RangeYearPdf(benchmark::State& state) {
    year_report(state, [](const fs::path& folder, auto& source) {
        write_range_pdf(folder, k_start, k_end, source);
    });
    const double seconds = state.counters["seconds"];
    const double raw = raw_statements_seconds(year_shop());
    state.counters["raw_seconds"] = raw;
    state.counters["per_raw"] = seconds / raw;
}

// The year's range PDF streamed as above, with every distinct text shaped once and kept, and its
// glyphs handed to cairo bare: what drawing the same text runs costs at least.
void BM_RangeYearPreShapedFloor(benchmark::State& state) {
    YearShop& shop = year_shop();
    Figures figures;
    for (auto _ : state) {
        figures = measure([&] {
            ReportStream stream(shop.pool(), {true, k_start, k_end});
            write_range_pdf(shop.reports(), k_start, k_end, stream, nullptr, PdfGlyphs::bare);
        });
    }
    report(state, figures);
}

// The year's report rows as a client terminal reads them from its LAN server over a throttled
// 100 Mbit/s loopback: each list answered as it is read on the server and read a row at a time as
// it arrives, in the model's order, as its range reports draw them. Answers `rows` (every row
// handed out) and the sales among them.
struct ClientYear {
    std::size_t rows = 0;
    std::size_t sales = 0;
    std::size_t wire_bytes = 0;
};

ClientYear read_client_year(AnswerEncoding encoding, Figures& figures) {
    YearShop& shop = year_shop();
    static const bench::PairedLanServer server = bench::start_paired_lan_server(*shop.app);
    static bench::ThrottledProxy proxy(server.port, 100e6 / 8);
    ApiClientOptions options;
    options.bearer_key = server.headers.find("Authorization")->second.substr(7);
    options.answer_encoding = encoding;
    const ApiClient client(fmt::format("http://127.0.0.1:{}", proxy.port()), options);
    ClientYear year;
    const auto count = [&](const auto&) { ++year.rows; };
    proxy.reset_count();
    figures = measure([&] {
        ReportPieceSource source(
            [&](const std::string& path, const auto& part) { client.get_streamed(path, part); },
            k_start, k_end);
        benchmark::DoNotOptimize(source.business_name());
        source.rows<ItemsSection>(count);
        source.rows<CustomersSection>(count);
        source.rows<ProductionSection>(count);
        source.rows<SalesSection>([&](const auto&) {
            ++year.rows;
            ++year.sales;
        });
        source.rows<OrdersSection>(count);
        source.rows<ReturnsSection>(count);
        source.cash(CashSide::in, count);
        source.cash(CashSide::out, count);
        malloc_trim(0);
    });
    year.wire_bytes = proxy.bytes_to_client();
    return year;
}

// The year's rows crossing plain and compressed.
void BM_RangeYearClientData(benchmark::State& state) {
    Figures figures;
    ClientYear year;
    for (auto _ : state) {
        year = read_client_year(state.range(0) ? AnswerEncoding::gzip : AnswerEncoding::identity,
                                figures);
        if (figures.refused) state.SkipWithError("the client's read was refused");
    }
    // The server's and the client's memory together: both run in this process.
    report(state, figures);
    state.counters["wire_MB"] = static_cast<double>(year.wire_bytes) / 1e6;
    state.counters["sales"] = static_cast<double>(year.sales);
}

// The same, compressed, as a client terminal's range reports read them.
void BM_RangeYearClientPieces(benchmark::State& state) {
    Figures figures;
    ClientYear year;
    for (auto _ : state) {
        year = read_client_year(AnswerEncoding::gzip, figures);
        if (figures.refused) state.SkipWithError("the client's read was refused");
    }
    // The server's and the client's memory together: both run in this process.
    report(state, figures);
    state.counters["wire_MB"] = static_cast<double>(year.wire_bytes) / 1e6;
    state.counters["rows"] = static_cast<double>(year.rows);
}

BENCHMARK(BM_RangeYearClientPieces)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RangeYearClientData)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gzip")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_RangeYearWorkbook)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("streamed")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_RangeYearPdf)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("streamed")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_RangeYearPreShapedFloor)->Unit(benchmark::kSecond)->Iterations(1);

[[maybe_unused]] const bool registered = [] {
    bench::add_ratio({"BM_RangeYearWorkbook/streamed:1", "",
                      "year range workbook made although past the sheet (0 = refused)", 0,
                      "not_refused"});
    bench::add_ratio(
        {"BM_RangeYearPdf/streamed:1", "", "year range PDF: peak above idle (MB)", 200, "peak_MB"});
    bench::add_ratio({"BM_RangeYearPdf/streamed:1", "",
                      "year range PDF: time per raw statements' time", 3, "per_raw"});
    bench::add_ratio({"BM_RangeYearPdf/streamed:1", "BM_RangeYearPreShapedFloor",
                      "year range PDF: processor time per its pre-shaped floor's", 1.2,
                      "cpu_seconds"});
    bench::add_ratio({"BM_RangeYearClientData/gzip:1", "",
                      "year report data to a client at 100 Mbit/s (s, the client's limit is 30)",
                      30, "seconds"});
    bench::add_ratio({"BM_RangeYearPdf/streamed:1", "",
                      "year range PDF: resident after, above idle (MB)", 50, "kept_MB"});
    bench::add_ratio({"BM_RangeYearClientPieces", "",
                      "year report rows to a client in pieces at 100 Mbit/s (s)", 30, "seconds"});
    bench::add_ratio({"BM_RangeYearClientPieces", "",
                      "year report rows to a client in pieces: peak above idle (MB)", 200,
                      "peak_MB"});
    return true;
}();

}  // namespace
