// A day's work against the size of the shop's history: the dashboard's figures of today
// (dashboard_get_stats), the cash book's balance (cash_get_balance) and a change of an order's
// payment method (orders_update_payment, which finds the order's cash rows), on shops of 1,000,
// 10,000 and 100,000 products and cash rows, each product added on an earlier day. Goal: at
// 100,000 the figures and the balance cost at most 1.5 times their cost at 1,000, the payment
// change at most 2 times.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/setup.h"
#include "db/query.h"
#include "ratio_report.h"
#include "raw_json.h"
#include "util/local_date.h"

namespace {

using namespace tillora;

// A shop whose history holds `size` products, stocked, and `size` cash rows of earlier orders,
// spread over 1,000 days before today, and one order of today whose payment the bench changes.
struct History {
    std::filesystem::path folder;
    std::unique_ptr<App> app;
    std::int64_t order_id = 0;

    explicit History(int size) {
        folder = std::filesystem::temp_directory_path() /
                 fmt::format("tillora-day-figures-bench-{}-{}", getpid(), size);
        app = setup_app(folder);
        {
            auto connection = app->state().pool->acquire();
            db::Transaction transaction(*connection);
            for (int i = 1; i <= size; ++i) {
                const std::string day = fmt::format("-{} days", 1 + i % 1'000);
                db::execute(*connection,
                            "INSERT INTO items (name, category, cost_price, selling_price, "
                            "created_at) VALUES (?1, 'C', 1, 2, DATETIME('now', ?2))",
                            {"Product " + std::to_string(i), day});
                db::execute(*connection,
                            "INSERT INTO stock (item_id, current_quantity) VALUES (?1, 1e9)",
                            {db::last_insert_id(*connection)});
                db::execute(*connection,
                            "INSERT INTO cash_flow (date, type, category, amount, description) "
                            "VALUES (DATE('now', ?1), 'in', 'Sales', 2, ?2)",
                            {day, fmt::format("Order #{}: Product {} x1", 1'000'000 + i, i)});
            }
            transaction.commit();
        }
        const json order = json::parse(bench::dispatch_text(
            *app, "orders_create",
            json{{"orderData",
                  {{"date", today()},
                   {"items", json::array({{{"item_id", 1}, {"quantity", 1},
                                           {"selling_price", 2}}})},
                   {"payment_method", "cash"}}}}));
        order_id = order.at("id").get<std::int64_t>();
    }
    ~History() {
        app.reset();
        std::filesystem::remove_all(folder);
    }

    static std::string today() { return local_date_today(); }
};

History& history(int size) {
    static std::map<int, std::unique_ptr<History>> shops;
    auto& shop = shops[size];
    if (!shop) shop = std::make_unique<History>(size);
    return *shop;
}

void BM_DashboardStatsOfToday(benchmark::State& state) {
    History& shop = history(static_cast<int>(state.range(0)));
    const json args{{"date", History::today()}};
    for (auto _ : state) {
        std::string text = bench::dispatch_text(*shop.app, "dashboard_get_stats", args);
        benchmark::DoNotOptimize(text);
    }
}

void BM_CashBalance(benchmark::State& state) {
    History& shop = history(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string text = bench::dispatch_text(*shop.app, "cash_get_balance", json::object());
        benchmark::DoNotOptimize(text);
    }
}

// Switches today's order between cash and online payment, a change its cash rows follow.
void BM_OrderPaymentChange(benchmark::State& state) {
    History& shop = history(static_cast<int>(state.range(0)));
    bool online = false;
    for (auto _ : state) {
        online = !online;
        std::string text = bench::dispatch_text(
            *shop.app, "orders_update_payment",
            json{{"id", shop.order_id}, {"method", online ? "online" : "cash"}});
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_DashboardStatsOfToday)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_CashBalance)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderPaymentChange)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(
    benchmark::kMillisecond);

const bool k_ratios_registered =
    bench::add_ratio({"BM_DashboardStatsOfToday/100000", "BM_DashboardStatsOfToday/1000",
                      "dashboard_get_stats at 100,000 rows of history / at 1,000", 1.5}) &&
    bench::add_ratio({"BM_CashBalance/100000", "BM_CashBalance/1000",
                      "cash_get_balance at 100,000 cash rows / at 1,000", 1.5}) &&
    bench::add_ratio({"BM_OrderPaymentChange/100000", "BM_OrderPaymentChange/1000",
                      "orders_update_payment at 100,000 cash rows / at 1,000", 2.0});

}  // namespace
