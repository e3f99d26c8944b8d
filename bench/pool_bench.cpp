// A single-row SELECT by primary key through the pool and the row reader, against the same
// prepared statement on a raw sqlite3 connection. Goal: the pool path costs at most 1.5 times
// the raw path. Run with `make bench`.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/init_database.h"
#include "db/query.h"
#include "ratio_report.h"

namespace {

using namespace tillora;

// Times one lookup per iteration along two paths over the same seeded file, so what separates the
// results is the pool checkout, the query helper and the row reader. Both runs take their data
// from one shared fixture, walk the ids in the same order and build the same struct. The fixture
// is built before either timed loop starts.
constexpr const char* k_sql = "SELECT id, name, selling_price, barcode FROM items WHERE id = ?1";
constexpr int k_items = 1000;

struct Fixture {
    std::filesystem::path folder;
    std::shared_ptr<db::DbPool> pool;

    Fixture() {
        folder =
            std::filesystem::temp_directory_path() / ("tillora-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        pool = db::init_database(db::database_url((folder / "bench.db").string()));
        auto connection = pool->acquire();
        // One transaction around all the inserts means one commit for the whole seed instead of
        // one per row.
        db::Transaction transaction(*connection);
        for (int i = 1; i <= k_items; ++i) {
            db::execute(*connection,
                        "INSERT INTO items (name, category, selling_price, barcode) VALUES (?1, "
                        "'General', ?2, ?3)",
                        {"Item " + std::to_string(i), i * 1.5, std::to_string(100000 + i)});
        }
        transaction.commit();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

// Built on the first call and shared by both runs, then destroyed at process exit, which removes
// the folder.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

struct Product {
    std::int64_t id;
    std::string name;
    double selling_price;
    std::optional<std::string> barcode;
};

void BM_PoolAndRowReader(benchmark::State& state) {
    auto& pool = *fixture().pool;
    std::int64_t id = 1;
    for (auto _ : state) {
        // Acquired inside the loop, so each iteration also pays for taking a connection and giving
        // it back.
        auto connection = pool.acquire();
        auto product = db::fetch_optional(*connection, k_sql, {id}, [](const db::Row& row) {
            return Product{row.integer("id"), row.text("name"), row.real("selling_price"),
                           row.opt_text("barcode")};
        });
        benchmark::DoNotOptimize(product);
        // Keeps the id within 1 to k_items: 999 gives 1000, and 1000 gives 1 again.
        id = id % k_items + 1;
    }
}

void BM_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((fixture().folder / "bench.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, k_sql, -1, &stmt, nullptr);
    std::int64_t id = 1;
    for (auto _ : state) {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // comes first.
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, 1, id);
        std::optional<Product> product;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // Null for a row without a barcode; the text belongs to the statement until its next
            // step or reset, so Product copies it.
            const auto* barcode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
            product = Product{sqlite3_column_int64(stmt, 0),
                              reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                              sqlite3_column_double(stmt, 2),
                              barcode ? std::optional<std::string>(barcode) : std::nullopt};
        }
        benchmark::DoNotOptimize(product);
        id = id % k_items + 1;
    }
    // The statement goes first, because sqlite3_close refuses a connection that still has one
    // open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

BENCHMARK(BM_RawSqlite);
BENCHMARK(BM_PoolAndRowReader);

const bool k_ratio_registered =
    bench::add_ratio({"BM_PoolAndRowReader", "BM_RawSqlite", "pool path / raw path", 1.5});

}  // namespace
