// The catalogue reads through the whole command path (dispatcher, worker task, pool, record
// reader, JSON writer) against the same SQL on a raw sqlite3 connection. Goals: the barcode lookup
// at most 3 times the raw statement; the list of 10,000 products answered as JSON in at most 3
// times the raw statement with its rows written as JSON text directly; at 100,000 products, a
// window of 100 rows of the product list (the count of its matches and its rows) in a
// few milliseconds, a twentieth of the raw writer's whole list, wherever the window lies and
// whichever indexed sort it is in.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <filesystem>
#include <future>
#include <string>

#include "app/setup.h"
#include "db/query.h"
#include "ratio_report.h"
#include "raw_json.h"
#include "seeded_catalogue.h"

namespace {

using namespace tillora;

constexpr int k_items = 10'000;
constexpr int k_large_items = 100'000;
constexpr const char* k_all_sql =
    "SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM items i LEFT JOIN stock s ON i.id "
    "= s.item_id "
    "ORDER BY i.category, i.name";
constexpr const char* k_barcode_sql =
    "SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM items i LEFT JOIN stock s ON i.id "
    "= s.item_id "
    "WHERE i.barcode = ?1 AND i.status = 'active'";

struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<App> app;

    explicit Fixture(int items) {
        folder =
            std::filesystem::temp_directory_path() /
            ("tillora-catalogue-bench-" + std::to_string(items) + "-" + std::to_string(getpid()));
        app = setup_app(folder);
        bench::seed_products(*app->state().pool, items);
    }
    ~Fixture() {
        app.reset();
        std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    static Fixture instance(k_items);
    return instance;
}

Fixture& large_fixture() {
    static Fixture instance(k_large_items);
    return instance;
}

std::string dispatch(const char* name, json args) {
    return bench::dispatch_text(*fixture().app, name, std::move(args));
}

// The raw side: one connection, the statement prepared once.
class RawStatement {
  public:
    explicit RawStatement(const char* sql, Fixture& on = fixture()) {
        sqlite3_open_v2(on.app->paths().database.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr);
    }
    ~RawStatement() {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    sqlite3_stmt* get() const { return m_stmt; }

  private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

void BM_ItemsGetAllRaw(benchmark::State& state) {
    RawStatement statement(k_all_sql);
    for (auto _ : state) {
        sqlite3_reset(statement.get());
        bench::RawList list = bench::rows_json(statement.get());
        benchmark::DoNotOptimize(list);
    }
}

void BM_ItemsGetAllDispatcher(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = dispatch("items_get_all", json::object());
        benchmark::DoNotOptimize(text);
    }
}

void BM_ItemsGetAllRawLarge(benchmark::State& state) {
    RawStatement statement(k_all_sql, large_fixture());
    for (auto _ : state) {
        sqlite3_reset(statement.get());
        bench::RawList list = bench::rows_json(statement.get());
        benchmark::DoNotOptimize(list);
    }
}

// A window of 100 rows at 100,000 products, through the whole command path.
void window_bench(benchmark::State& state, json fields) {
    json args = {{"search", ""},       {"category", ""}, {"status", ""}, {"sort", ""},
                 {"direction", "asc"}, {"offset", 0},    {"limit", 100}};
    args.update(fields);
    for (auto _ : state) {
        std::string text = bench::dispatch_text(*large_fixture().app, "items_get_window", args);
        benchmark::DoNotOptimize(text);
    }
}

void BM_ItemsWindowFirst(benchmark::State& state) { window_bench(state, json::object()); }
void BM_ItemsWindowMiddle(benchmark::State& state) {
    window_bench(state, {{"offset", k_large_items / 2}});
}
void BM_ItemsWindowPriceDescMiddle(benchmark::State& state) {
    window_bench(state,
                 {{"sort", "selling_price"}, {"direction", "desc"}, {"offset", k_large_items / 2}});
}
// The point-of-sale grid's read: one category tab of the active products.
void BM_ItemsWindowActiveCategory(benchmark::State& state) {
    window_bench(state, {{"status", "active"}, {"category", "Category 7"}});
}
// A search reads every product's texts, so it has no index and no goal of its own.
void BM_ItemsWindowSearch(benchmark::State& state) {
    window_bench(state, {{"search", "product 4242"}});
}

// The thirteen columns of the item query, in result order, read into plain values.
struct RawItem {
    std::int64_t id;
    std::string name, category;
    double cost_price, selling_price;
    std::string unit_type, status;
    std::int64_t low_stock_threshold;
    std::string barcode, image_path, created_at, updated_at;
    double stock;
};

std::string text_at(sqlite3_stmt* stmt, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, index)))
                : std::string();
}

RawItem raw_item(sqlite3_stmt* s) {
    return {sqlite3_column_int64(s, 0),
            text_at(s, 1),
            text_at(s, 2),
            sqlite3_column_double(s, 3),
            sqlite3_column_double(s, 4),
            text_at(s, 5),
            text_at(s, 6),
            sqlite3_column_int64(s, 7),
            text_at(s, 8),
            text_at(s, 9),
            text_at(s, 10),
            text_at(s, 11),
            sqlite3_column_double(s, 12)};
}

// The raw lookup runs the statement and reads the row's columns; no JSON.
void BM_ItemsGetByBarcodeRaw(benchmark::State& state) {
    RawStatement statement(k_barcode_sql);
    int i = 1;
    for (auto _ : state) {
        const std::string barcode = bench::barcode_of(i);
        sqlite3_reset(statement.get());
        sqlite3_bind_text(statement.get(), 1, barcode.data(), static_cast<int>(barcode.size()),
                          SQLITE_TRANSIENT);
        std::optional<RawItem> item;
        if (sqlite3_step(statement.get()) == SQLITE_ROW) item = raw_item(statement.get());
        benchmark::DoNotOptimize(item);
        i = i % k_items + 1;
    }
}

void BM_ItemsGetByBarcodeDispatcher(benchmark::State& state) {
    int i = 1;
    for (auto _ : state) {
        std::string text =
            dispatch("items_get_by_barcode", json{{"barcode", bench::barcode_of(i)}});
        benchmark::DoNotOptimize(text);
        i = i % k_items + 1;
    }
}

// The floor of every worker command: an empty task posted to the workers and waited for, the hop
// there and back that a command makes off the caller's thread.
void BM_WorkerRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        std::promise<void> done;
        auto answer = done.get_future();
        boost::asio::post(fixture().app->workers(), [&] { done.set_value(); });
        answer.get();
    }
}

BENCHMARK(BM_ItemsGetAllRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsGetAllDispatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsGetByBarcodeRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemsGetByBarcodeDispatcher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemsGetAllRawLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsWindowFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsWindowMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsWindowPriceDescMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsWindowActiveCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsWindowSearch)->Unit(benchmark::kMillisecond);

const bool k_ratios_registered =
    bench::add_ratio(
        {"BM_ItemsGetAllDispatcher", "BM_ItemsGetAllRaw", "items_get_all / raw writer", 3.0}) &&
    bench::add_ratio({"BM_ItemsGetByBarcodeDispatcher", "BM_ItemsGetByBarcodeRaw",
                      "items_get_by_barcode / raw", 3.0}) &&
    bench::add_ratio({"BM_ItemsWindowFirst", "BM_ItemsGetAllRawLarge",
                      "items_get_window first 100 / raw writer's whole list, 100,000 products",
                      0.05}) &&
    bench::add_ratio({"BM_ItemsWindowMiddle", "BM_ItemsGetAllRawLarge",
                      "items_get_window 100 at 50,000 / raw writer's whole list", 0.05}) &&
    bench::add_ratio({"BM_ItemsWindowPriceDescMiddle", "BM_ItemsGetAllRawLarge",
                      "items_get_window by price at 50,000 / raw writer's whole list", 0.05}) &&
    bench::add_ratio({"BM_ItemsWindowActiveCategory", "BM_ItemsGetAllRawLarge",
                      "items_get_window one category tab / raw writer's whole list", 0.05});

}  // namespace
