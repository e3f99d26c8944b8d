// Order creation and the month's order list through the whole command path, against the same
// statements on a raw sqlite3 connection, on a database already holding 100,000 orders. Goals:
// orders_create with 5 lines keeps at least half the raw rate (time ratio at most 2), with one
// till and with eight at once; orders_get_by_date_range over a month (about 3,000 orders)
// answers within 3 times the raw query with its rows written as JSON text directly; over
// all 100,000 orders (a busy shop's year) within 3 times the bare statement, its rows read
// column by column, and with a peak memory of at most 3 times its answer. POST /api/orders of the
// same order from eight keep-alive clients of the terminal's LAN server keeps at least 0.4 of the
// raw rate with eight threads (time ratio at most 2.5), and from one client at most 1.5 times a
// bare cpp-httplib server writing it with the raw statements.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/setup.h"
#include "bare_http_server.h"
#include "db/query.h"
#include "paired_lan_server.h"
#include "process_cpu.h"
#include "ratio_report.h"
#include "raw_json.h"
#include "seeded_orders.h"
#include "support/peak_memory.h"

namespace {

using namespace tillora;
using bench::date_of_day;

constexpr int k_items = 50;
constexpr int k_orders = 100'000;
constexpr int k_days = 1'000;  // 100 orders a day: a month is about 3,000
constexpr int k_lines = 5;

struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<App> app;

    Fixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("tillora-orders-bench-" + std::to_string(getpid()));
        app = setup_app(folder);
        auto connection = app->state().pool->acquire();
        db::Transaction transaction(*connection);
        for (int i = 1; i <= k_items; ++i) {
            db::execute(*connection,
                        "INSERT INTO items (name, category, cost_price, selling_price) VALUES (?1, "
                        "'C', 1, 2)",
                        {"Product " + std::to_string(i)});
            db::execute(*connection,
                        "INSERT INTO stock (item_id, current_quantity) VALUES (?1, 1e12)",
                        {db::last_insert_id(*connection)});
        }
        const bench::SeededOrder order{k_lines, k_items, 2, 5, "Order #{}: Product 1 x1"};
        for (int i = 0; i < k_orders; ++i) {
            bench::insert_seeded_order(*connection, order, i, date_of_day(i % k_days));
        }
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

const json& order_data() {
    static const json order = [] {
        json items = json::array();
        for (int line = 1; line <= k_lines; ++line) {
            items.push_back({{"item_id", line},
                             {"quantity", 1},
                             {"selling_price", 2},
                             {"itemDiscount", line == 1 ? 10 : 0}});
        }
        return json{{"date", date_of_day(k_days)},
                    {"payment_method", "cash"},
                    {"discount_percent", 5},
                    {"items", items},
                    {"taxes", {{{"name", "VAT"}, {"rate", 8}}}}};
    }();
    return order;
}

std::string dispatch(const char* name, const json& args) {
    return bench::dispatch_text(*fixture().app, name, args);
}

// A raw connection of one benchmark thread with its statements prepared once.
class RawConnection {
  public:
    RawConnection() {
        sqlite3_open_v2(fixture().app->paths().database.c_str(), &m_db, SQLITE_OPEN_READWRITE,
                        nullptr);
        sqlite3_busy_timeout(m_db, 5'000);
        sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }
    ~RawConnection() {
        for (sqlite3_stmt* stmt : m_statements) sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        m_statements.push_back(stmt);
        return stmt;
    }
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3* handle() const { return m_db; }

  private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

void run(sqlite3_stmt* stmt) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
}

void bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The statements of one order, in the command's order, with the figures of order_data(), on a raw
// connection of the calling thread's own; answers the new order's id.
class RawOrderWriter {
  public:
    RawOrderWriter()
        : m_item(m_raw.prepare("SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM items "
                               "i LEFT JOIN stock s ON i.id = s.item_id WHERE i.id = ?1")),
          m_order(m_raw.prepare(
              "INSERT INTO orders (date, customer_id, payment_method, subtotal, total_amount, "
              "item_count, notes, discount_percent, discount_amount, tax_amount) VALUES (?1, "
              "NULL, 'cash', 9.8, 10.05, 5, NULL, 5, 0.49, 0.74)")),
          m_tax(m_raw.prepare("INSERT INTO order_taxes (order_id, tax_name, tax_rate, tax_amount) "
                              "VALUES (?1, 'VAT', 8, 0.74)")),
          m_sale(m_raw.prepare(
              "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, "
              "payment_method, notes, customer_id, order_id, item_discount) VALUES (?1, ?2, 1, "
              "2, 2, 'cash', NULL, NULL, ?3, 0)")),
          m_stock(m_raw.prepare("UPDATE stock SET current_quantity = MAX(0, current_quantity - "
                                "1), last_updated = CURRENT_TIMESTAMP WHERE item_id = ?1")),
          m_name(m_raw.prepare("SELECT name FROM items WHERE id = ?1")),
          m_cash(m_raw.prepare("INSERT INTO cash_flow (date, type, category, amount, "
                               "description) VALUES (?1, 'IN', 'Sales', 10.05, ?2)")) {}

    sqlite3_int64 write(const std::string& date) {
        m_raw.exec("BEGIN IMMEDIATE");
        for (int line = 1; line <= k_lines; ++line) {
            sqlite3_bind_int64(m_item, 1, line);
            run(m_item);
        }
        bind_text(m_order, 1, date);
        run(m_order);
        const sqlite3_int64 order_id = sqlite3_last_insert_rowid(m_raw.handle());
        sqlite3_bind_int64(m_tax, 1, order_id);
        run(m_tax);
        std::string summary;
        for (int line = 1; line <= k_lines; ++line) {
            sqlite3_bind_int64(m_sale, 1, line);
            bind_text(m_sale, 2, date);
            sqlite3_bind_int64(m_sale, 3, order_id);
            run(m_sale);
            sqlite3_bind_int64(m_stock, 1, line);
            run(m_stock);
            sqlite3_bind_int64(m_name, 1, line);
            if (sqlite3_step(m_name) == SQLITE_ROW)
                summary += reinterpret_cast<const char*>(sqlite3_column_text(m_name, 0));
            sqlite3_reset(m_name);
        }
        bind_text(m_cash, 1, date);
        bind_text(m_cash, 2, fmt::format("Order #{}: {}", order_id, summary));
        run(m_cash);
        m_raw.exec("COMMIT");
        return order_id;
    }

  private:
    RawConnection m_raw;
    sqlite3_stmt* m_item;
    sqlite3_stmt* m_order;
    sqlite3_stmt* m_tax;
    sqlite3_stmt* m_sale;
    sqlite3_stmt* m_stock;
    sqlite3_stmt* m_name;
    sqlite3_stmt* m_cash;
};

void BM_OrdersCreateRaw(benchmark::State& state) {
    RawOrderWriter writer;
    const std::string date = date_of_day(k_days);
    for (auto _ : state) benchmark::DoNotOptimize(writer.write(date));
}

void BM_OrdersCreateDispatcher(benchmark::State& state) {
    const json args = {{"orderData", order_data()}};
    for (auto _ : state) {
        std::string text = dispatch("orders_create", args);
        benchmark::DoNotOptimize(text);
    }
}

// The fixture terminal's LAN server, started on first use.
const bench::PairedLanServer& lan_server() {
    static const bench::PairedLanServer instance = bench::start_paired_lan_server(*fixture().app);
    return instance;
}

// A bare cpp-httplib server that takes the order's JSON body and writes it with the raw
// statements, answering the new id.
const bench::BareHttpServer& bare_server() {
    static const bench::BareHttpServer instance([](httplib::Server& server) {
        server.Post("/api/orders",
                    [](const httplib::Request& request, httplib::Response& response) {
                        thread_local RawOrderWriter writer;
                        const json order = json::parse(request.body, nullptr, false);
                        if (order.is_discarded() || !order.contains("date")) {
                            response.status = 400;
                            return;
                        }
                        const sqlite3_int64 id = writer.write(order["date"].get<std::string>());
                        response.set_content(json{{"id", id}}.dump(), "application/json");
                    });
    });
    return instance;
}

// One keep-alive client per benchmark thread, as a client till keeps its connection; without
// Nagle's delay, as libcurl sends (the body's write would otherwise wait 40 ms for the server's
// delayed acknowledgement of the headers).
void post_orders(benchmark::State& state, int port, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(std::chrono::seconds(60));
    const std::string body = order_data().dump();
    std::optional<bench::ProcessCpu> cpu;
    for (auto _ : state) {
        if (!cpu) cpu.emplace();
        auto answer = client.Post("/api/orders", headers, body, "application/json");
        if (!answer || answer->status != 200) state.SkipWithError("POST /api/orders failed");
    }
    if (state.thread_index() == 0 && cpu) state.counters["cpu_cores"] = cpu->cores();
}

void BM_LanOrdersPost(benchmark::State& state) {
    post_orders(state, lan_server().port, lan_server().headers);
}

void BM_BareServerOrdersPost(benchmark::State& state) {
    post_orders(state, bare_server().port(), {});
}

constexpr const char* k_range_sql =
    "SELECT o.*, c.name as customer_name, c.phone as customer_phone, (SELECT COUNT(*) FROM sales s "
    "WHERE "
    "s.order_id = o.id AND s.item_discount > 0) as item_discounts_count FROM orders o LEFT JOIN "
    "customers c ON "
    "o.customer_id = c.id WHERE o.date BETWEEN ?1 AND ?2 ORDER BY o.date DESC, o.created_at DESC";

void BM_OrdersRangeRaw(benchmark::State& state) {
    RawConnection raw;
    sqlite3_stmt* stmt = raw.prepare(k_range_sql);
    const std::string start = date_of_day(100);
    const std::string end = date_of_day(129);
    size_t rows = 0;
    for (auto _ : state) {
        bind_text(stmt, 1, start);
        bind_text(stmt, 2, end);
        bench::RawList list = bench::rows_json(stmt);
        sqlite3_reset(stmt);
        rows = list.rows;
        benchmark::DoNotOptimize(list);
    }
    state.counters["orders"] = static_cast<double>(rows);
}

void BM_OrdersRangeDispatcher(benchmark::State& state) {
    const json args = {{"start", date_of_day(100)}, {"end", date_of_day(129)}};
    for (auto _ : state) {
        std::string text = dispatch("orders_get_by_date_range", args);
        benchmark::DoNotOptimize(text);
    }
}

// Every column of every row read in its own storage class, as a row reader must; no JSON.
void BM_OrdersYearRaw(benchmark::State& state) {
    RawConnection raw;
    sqlite3_stmt* stmt = raw.prepare(k_range_sql);
    const std::string start = date_of_day(0);
    const std::string end = date_of_day(k_days - 1);
    size_t rows = 0;
    for (auto _ : state) {
        bind_text(stmt, 1, start);
        bind_text(stmt, 2, end);
        rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_INTEGER:
                        bytes += static_cast<size_t>(sqlite3_column_int64(stmt, i)) & 1;
                        break;
                    case SQLITE_FLOAT:
                        bytes += sqlite3_column_double(stmt, i) > 0;
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, i)) +
                                 (sqlite3_column_text(stmt, i) != nullptr);
                }
            }
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["orders"] = static_cast<double>(rows);
}

// The peak memory of one answer is measured before the timed runs.
void BM_OrdersYearDispatcher(benchmark::State& state) {
    const json args = {{"start", date_of_day(0)}, {"end", date_of_day(k_days - 1)}};
    {
        const tillora::testing::PeakMemory peak;
        const std::string text = dispatch("orders_get_by_date_range", args);
        state.counters["answer_MB"] = static_cast<double>(text.size()) / 1e6;
        state.counters["peak_MB"] = peak.bytes() / 1e6;
        state.counters["peak_per_answer"] = peak.bytes() / static_cast<double>(text.size());
    }
    for (auto _ : state) {
        std::string text = dispatch("orders_get_by_date_range", args);
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_OrdersCreateRaw)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(8);
BENCHMARK(BM_OrdersCreateDispatcher)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(8);
BENCHMARK(BM_LanOrdersPost)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(8);
BENCHMARK(BM_BareServerOrdersPost)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1);
BENCHMARK(BM_OrdersRangeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdersRangeDispatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdersYearRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdersYearDispatcher)->Unit(benchmark::kMillisecond);

const bool k_ratios_registered =
    bench::add_ratio({"BM_OrdersCreateDispatcher/real_time/threads:1",
                      "BM_OrdersCreateRaw/real_time/threads:1", "orders_create, one till / raw",
                      2.0}) &&
    bench::add_ratio({"BM_OrdersCreateDispatcher/real_time/threads:8",
                      "BM_OrdersCreateRaw/real_time/threads:8", "orders_create, eight tills / raw",
                      2.0}) &&
    bench::add_ratio({"BM_LanOrdersPost/real_time/threads:8",
                      "BM_OrdersCreateRaw/real_time/threads:8",
                      "POST /api/orders, eight clients / raw (at least 0.4 of its rate)", 2.5}) &&
    bench::add_ratio({"BM_LanOrdersPost/real_time/threads:1",
                      "BM_BareServerOrdersPost/real_time/threads:1",
                      "POST /api/orders, one client / bare server", 1.5}) &&
    bench::add_ratio({"BM_OrdersRangeDispatcher", "BM_OrdersRangeRaw",
                      "orders_get_by_date_range (a month) / raw writer", 3.0}) &&
    bench::add_ratio({"BM_OrdersYearDispatcher", "BM_OrdersYearRaw",
                      "orders_get_by_date_range (a year, 100,000 orders) / the bare statement",
                      3.0}) &&
    bench::add_ratio({"BM_OrdersYearDispatcher",
                      {},
                      "orders_get_by_date_range (a year): peak memory / answer",
                      3.0,
                      "peak_per_answer"});

}  // namespace
