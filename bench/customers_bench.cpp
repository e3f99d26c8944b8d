// The customer and credit lists through the whole command path, against the same statements on a
// raw sqlite3 connection with the rows written as JSON text directly, on a database of 5,000
// customers and 200,000 orders of five lines (1,000,000 sale lines), one order in three on credit.
// Goal: each list answers within 3 times the raw query plus building and writing the list.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/setup.h"
#include "db/query.h"
#include "ratio_report.h"
#include "raw_json.h"

namespace {

using namespace tillora;

constexpr int k_items = 50;
constexpr int k_customers = 5'000;
constexpr int k_orders = 200'000;
constexpr int k_lines = 5;

struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<App> app;

    Fixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("tillora-customers-bench-" + std::to_string(getpid()));
        app = setup_app(folder);
        auto connection = app->state().pool->acquire();
        // One transaction covers all the inserts, over 1.2 million, which would be far slower with
        // a commit for each.
        db::Transaction transaction(*connection);
        for (int i = 1; i <= k_items; ++i) {
            db::execute(*connection, "INSERT INTO items (name, category) VALUES (?1, 'C')",
                        {"Product " + std::to_string(i)});
        }
        // 7919 shares no factor with 5,000, so the names use each number from 0 to 4999 once, in
        // an order unlike that of the ids: the first is "Customer 02919", the second "Customer
        // 00838". ORDER BY name therefore has real work to do, and the zero padding makes text
        // order the number order.
        for (int i = 1; i <= k_customers; ++i) {
            db::execute(*connection,
                        "INSERT INTO customers (name, phone, address) VALUES (?1, ?2, 'Street 1')",
                        {fmt::format("Customer {:05}", (i * 7919) % k_customers),
                         fmt::format("0300{:07}", i)});
        }
        for (int i = 0; i < k_orders; ++i) {
            // Days stop at 28 so that each month has them all; order 30 falls on 2025-07-03.
            const std::string date = fmt::format("2025-{:02}-{:02}", i % 12 + 1, i % 28 + 1);
            // The 0 becomes NULL through NULLIF in both inserts. As 5,000 is a multiple of 10, the
            // skipped orders are always those of customers 1, 11, 21 and so on: these 500 have no
            // orders, and the other 4,500 have 40 each.
            const std::int64_t customer =
                i % 10 == 0 ? 0 : i % k_customers + 1;  // one in ten is a walk-in sale
            const char* method = i % 3 == 0 ? "credit" : "cash";
            const char* status = i % 17 == 0 ? "returned" : "completed";
            db::execute(*connection,
                        "INSERT INTO orders (date, customer_id, payment_method, subtotal, "
                        "total_amount, item_count, "
                        "status) VALUES (?1, NULLIF(?2, 0), ?3, 10, 10, ?4, ?5)",
                        {date, customer, method, k_lines, status});
            // Read before the sale lines go in, since each of those inserts would change the
            // connection's last id.
            const std::int64_t order_id = db::last_insert_id(*connection);
            // Item ids are computed, not read back, so the items must have ids 1 to 50. Order 48
            // takes items 49, 50, 1, 2 and 3. Five lines at 2 make up the order's total of 10.
            for (int line = 0; line < k_lines; ++line) {
                db::execute(
                    *connection,
                    "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, "
                    "payment_method, "
                    "customer_id, order_id) VALUES (?1, ?2, 1, 2, 2, ?3, NULLIF(?4, 0), ?5)",
                    {(i + line) % k_items + 1, date, method, customer, order_id});
            }
        }
        // The raw side reads through a connection of its own, which sees only what is committed.
        transaction.commit();
    }
    ~Fixture() {
        app.reset();
        std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The raw side: the statement prepared once, its rows written as JSON text directly.
void run_raw(benchmark::State& state, const char* sql) {
    sqlite3* db = nullptr;
    // The call to fixture() also builds the database on first use, before the timed loop starts.
    sqlite3_open_v2(fixture().app->paths().database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    size_t rows = 0;
    for (auto _ : state) {
        bench::RawList list = bench::rows_json(stmt);
        // Rewinds the statement, so that the next iteration reads from the first row again.
        sqlite3_reset(stmt);
        rows = list.rows;
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = static_cast<double>(rows);
    // The statement goes before its connection, as sqlite3_close refuses to close while one is
    // left.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void run_command(benchmark::State& state, const char* name) {
    // Builds the database here if no benchmark has yet, to keep that out of the first iteration's
    // time.
    fixture();
    for (auto _ : state) {
        std::string text = bench::dispatch_text(*fixture().app, name, json::object());
        benchmark::DoNotOptimize(text);
    }
}

// Each subquery is grouped to one row for each customer before the join; joining orders twice
// directly would multiply the counts and sums. The count takes in returned orders, the balance
// does not: customer 4 has 40 orders, 14 of them on credit, one of those returned, so the balance
// is 130.
void BM_CustomersWithStatsRaw(benchmark::State& state) {
    run_raw(state,
            "SELECT c.*, COALESCE(total_orders.order_count, 0) as order_count, "
            "COALESCE(credit_orders.credit_balance, 0.0) as credit_balance FROM customers c "
            "LEFT JOIN (SELECT customer_id, COUNT(*) as order_count FROM orders GROUP BY "
            "customer_id) total_orders "
            "ON c.id = total_orders.customer_id "
            "LEFT JOIN (SELECT customer_id, SUM(total_amount) as credit_balance FROM orders WHERE "
            "payment_method = "
            "'credit' AND status != 'returned' GROUP BY customer_id) credit_orders ON c.id = "
            "credit_orders.customer_id "
            "ORDER BY c.name");
}
void BM_CustomersWithStatsDispatcher(benchmark::State& state) {
    run_command(state, "customers_get_all_with_stats");
}

// The credit conditions stand in the ON clause, so customers without credit survive the join with
// a balance of 0, and HAVING then drops them: 4,500 of the 5,000 remain.
void BM_CreditCustomersRaw(benchmark::State& state) {
    run_raw(state,
            "SELECT c.id, c.name, c.phone, c.address, c.status, COALESCE(SUM(o.total_amount), 0.0) "
            "as credit_balance, "
            "COUNT(o.id) as credit_orders_count, MAX(o.created_at) as last_credit_date FROM "
            "customers c LEFT JOIN "
            "orders o ON c.id = o.customer_id AND (o.payment_method = 'credit' AND o.status != "
            "'returned') GROUP BY "
            "c.id HAVING credit_balance > 0 ORDER BY credit_balance DESC");
}
void BM_CreditCustomersDispatcher(benchmark::State& state) {
    run_command(state, "credit_get_all_customers_with_credit");
}

// The LEFT JOIN keeps credit orders without a customer, with a NULL name and phone. Of the 66,667
// credit orders 3,922 are returned, which leaves 62,745 rows.
void BM_CreditOrdersRaw(benchmark::State& state) {
    run_raw(state,
            "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM orders o LEFT "
            "JOIN customers c ON "
            "o.customer_id = c.id WHERE (o.payment_method = 'credit' AND o.status != 'returned') "
            "ORDER BY o.date DESC, "
            "o.id DESC");
}
void BM_CreditOrdersDispatcher(benchmark::State& state) {
    run_command(state, "credit_get_all_orders");
}

BENCHMARK(BM_CustomersWithStatsRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersWithStatsDispatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreditCustomersRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreditCustomersDispatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreditOrdersRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreditOrdersDispatcher)->Unit(benchmark::kMillisecond);

// The && chain goes on because add_ratio returns true; a false would leave the later goals
// unregistered. The names must match the benchmark functions exactly, or the goal prints as not
// measured.
const bool k_ratios_registered =
    bench::add_ratio({"BM_CustomersWithStatsDispatcher", "BM_CustomersWithStatsRaw",
                      "customers_get_all_with_stats (5,000 customers) / raw writer", 3.0}) &&
    bench::add_ratio({"BM_CreditCustomersDispatcher", "BM_CreditCustomersRaw",
                      "credit_get_all_customers_with_credit / raw writer", 3.0}) &&
    bench::add_ratio({"BM_CreditOrdersDispatcher", "BM_CreditOrdersRaw",
                      "credit_get_all_orders (about 63,000 orders) / raw writer", 3.0});

}  // namespace
