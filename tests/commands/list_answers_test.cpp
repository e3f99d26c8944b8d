// The list commands that can reach ten thousand rows answer from a text written in one pass over
// the rows: at their peak they hold at most three times their answer beside the database's own
// cache, never the whole list as records or as a tree of values first.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/query.h"
#include "support/app_harness.h"
#include "support/peak_memory.h"

namespace tillora {
namespace {

using testing::AppHarness;

constexpr int k_rows = 20'000;
// What the database itself may take whatever the list's length: a connection's page cache and its
// sorter each stay within the cache size (2 MB), and a list may meet a connection not yet used.
constexpr double k_database_memory = 4.0 * 1024 * 1024;

// `k_rows` customers, each with one credit order of one line, a takings row and a part return.
void seed(AppHarness& harness) {
    auto connection = harness.pool().acquire();
    db::Transaction transaction(*connection);
    db::execute(*connection, "INSERT INTO items (name, category) VALUES ('Bread', 'Bakery')");
    for (int i = 1; i <= k_rows; ++i) {
        const std::string date = fmt::format("2025-{:02}-{:02}", i % 12 + 1, i % 28 + 1);
        db::execute(*connection,
                    "INSERT INTO customers (name, phone, address) VALUES (?1, ?2, 'Main Street 1')",
                    {fmt::format("Customer {:05}", i), fmt::format("0300{:07}", i)});
        db::execute(*connection,
                    "INSERT INTO orders (date, customer_id, payment_method, subtotal, "
                    "total_amount, item_count, notes) "
                    "VALUES (?1, ?2, 'credit', 12.5, 12.5, 1, 'delivered to the back door')",
                    {date, i});
        db::execute(*connection,
                    "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, "
                    "payment_method, "
                    "customer_id, order_id) VALUES (1, ?1, 1, 12.5, 12.5, 'credit', ?2, ?2)",
                    {date, i});
        db::execute(*connection,
                    "INSERT INTO cash_flow (date, type, category, amount, description) VALUES (?1, "
                    "'IN', 'Sales', "
                    "12.5, ?2)",
                    {date, fmt::format("Order #{}: Bread x1", i)});
        db::execute(
            *connection,
            "INSERT INTO returns (order_id, return_date, return_type, total_amount, reason) VALUES "
            "(?1, ?2, 'partial', 2.5, 'stale')",
            {i, date});
    }
    transaction.commit();
}

TEST(ListAnswers, LongListsPeakBelowThreeTimesTheirAnswer) {
    struct Case {
        const char* command;
        json args;
    };
    const json year = {{"start", "2025-01-01"}, {"end", "2025-12-31"}};
    const Case cases[] = {
        {"orders_get_by_date_range", year},
        {"sales_get_by_date_range", year},
        {"returns_get_by_date_range", {{"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}}},
        {"cash_get_by_date_range", year},
        {"customers_get_all", json::object()},
        {"customers_get_all_with_stats", json::object()},
        {"credit_get_all_orders", json::object()},
        {"credit_get_all_customers_with_credit", json::object()},
    };
    AppHarness harness;
    seed(harness);
    for (const Case& c : cases) {
        std::string answer;
        double peak = 0;
        {
            const testing::PeakMemory memory;
            CommandResult result = harness.call(c.command, c.args);
            ASSERT_TRUE(result.ok) << c.command << ": " << result.text;
            answer = std::move(result.text);
            peak = memory.bytes();
        }
        EXPECT_LE(peak, 3.0 * static_cast<double>(answer.size()) + k_database_memory)
            << c.command << ": answer " << answer.size() << " bytes, peak " << peak;
        EXPECT_EQ(json::parse(answer).size(), static_cast<size_t>(k_rows)) << c.command;
    }
}

}  // namespace
}  // namespace tillora
