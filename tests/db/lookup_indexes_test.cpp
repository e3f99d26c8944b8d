// A day's figures, an order's cash rows and the sales history's window of a range with its
// figures are read through indexes, so that their cost does not grow with the shop's history; and
// the index form of an order's cash rows finds exactly the rows the order's matcher claims.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/init_database.h"
#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/writes/cash_writes.h"
#include "services/reports/day_figures.h"
#include "services/sales/order_history_window.h"
#include "support/temp_dir.h"

namespace tillora::db {
namespace {

class LookupIndexesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_pool = init_database(database_url((m_dir.path() / "business.db").string()));
    }

    testing::TempDir m_dir;
    std::shared_ptr<DbPool> m_pool;
};

// How SQLite reads each statement the program prepared on the connection whose text holds
// `fragment`: the statements are taken back from the connection rather than written out again.
std::vector<std::string> plans_of(Connection& connection, std::string_view fragment) {
    std::vector<std::string> texts;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(connection.handle(), nullptr); stmt;
         stmt = sqlite3_next_stmt(connection.handle(), stmt)) {
        const std::string sql = sqlite3_sql(stmt);
        if (sql.find(fragment) != std::string::npos) texts.push_back(sql);
    }
    std::vector<std::string> plans;
    for (const std::string& sql : texts) {
        std::string plan;
        for (const std::string& line :
             fetch_all(connection, "EXPLAIN QUERY PLAN " + sql, {},
                       [](const Row& row) { return row.text("detail"); }))
            plan += line + "\n";
        plans.push_back(plan);
    }
    return plans;
}

struct SearchCase {
    const char* name;
    std::function<void(Connection&)> run;
    const char* fragment;
    const char* table;   // the table, or its alias in the statement
    const char* search;  // the index and the terms it is searched by
};

// Each case's statement searches its table through the index and never scans it.
void expect_searched(DbPool& pool, const std::vector<SearchCase>& cases) {
    for (const SearchCase& c : cases) {
        auto connection = pool.acquire();
        c.run(*connection);
        const std::vector<std::string> plans = plans_of(*connection, c.fragment);
        ASSERT_EQ(plans.size(), 1u) << c.name;
        EXPECT_NE(plans[0].find(std::string("SEARCH ") + c.table), std::string::npos)
            << c.name << "\n" << plans[0];
        EXPECT_NE(plans[0].find(c.search), std::string::npos)
            << c.name << "\n" << plans[0];
        EXPECT_EQ(plans[0].find(std::string("SCAN ") + c.table), std::string::npos)
            << c.name << "\n" << plans[0];
    }
}

TEST_F(LookupIndexesTest, TheDaysNewItemsAndAnOrdersCashRowsAreSearchedThroughTheirIndexes) {
    const std::vector<SearchCase> cases = {
        {"items added on the day",
         [](Connection& connection) { day_figures(connection, "2026-03-01"); },
         "FROM items WHERE created_at", "items",
         "INDEX idx_items_created_at (created_at>? AND created_at<?)"},
        {"an order's cash rows", [](Connection& connection) { order_cash_rows(connection, 12); },
         "FROM cash_flow WHERE category", "cash_flow",
         "INDEX idx_cash_flow_description (category=? AND type=? AND description>? AND "
         "description<?)"},
    };
    expect_searched(*m_pool, cases);
}

// The list's own order walks the range's index and stops after the window; the counts and the
// net sales read indexes alone, never a year of orders or of order lines.
TEST_F(LookupIndexesTest, TheHistorysWindowAndItsFiguresAreSearchedThroughTheirIndexes) {
    const auto window_at = [](std::int64_t offset) {
        return [offset](Connection& connection) {
            order_window_answer(connection, {"2026-03-01", "2026-03-31", std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, offset, 200});
        };
    };
    const std::vector<SearchCase> cases = {
        {"the window in the list's own order", window_at(0), "LIMIT ?6 OFFSET ?5", "o",
         "INDEX idx_orders_date_created (date>? AND date<?)"},
        {"the range's counts", window_at(0), "as credit FROM orders o", "o",
         "COVERING INDEX idx_orders_range_counts (date>? AND date<?)"},
        {"the range's order takings", window_at(0), "as tax FROM orders o", "o",
         "COVERING INDEX idx_orders_range_counts (date>? AND date<?)"},
        {"the range's single sales", window_at(0), "as single_sales FROM sales s", "s",
         "INDEX idx_sales_order (order_id=?)"},
        {"the count of a window further down", window_at(200), "COUNT(*) as total FROM orders o",
         "o", "COVERING INDEX idx_orders_range_counts (date>? AND date<?)"},
    };
    expect_searched(*m_pool, cases);
}

TEST_F(LookupIndexesTest, AnOrdersCashRowsAreExactlyThoseItsMatcherClaimsInTheOrderWritten) {
    const std::vector<std::string> descriptions = {
        "Order #12: Bread x2", "Order #1", "Order #1: Bread x2", "Order #10", "Order #1 (Seeded)",
        "Order #19", "Order #1x", "Order #1/", "Order #1:", "Order #123 (Seeded)", "Order #2",
        "Order #0", "Order #", "order #1", " Order #1", "Order #1\xc3\xa9", "Order #1\x7f",
        "Order #1: Milk x1", "",
    };
    auto connection = m_pool->acquire();
    std::vector<std::int64_t> claimed;
    for (const std::string& description : descriptions) {
        const std::int64_t id =
            insert_cash_flow(*connection, "2026-03-01", "IN", "Sales", 1, description, "cash");
        if (describes_order(description, 1)) claimed.push_back(id);
        // The same text in another category or of the other type is no sale's row.
        insert_cash_flow(*connection, "2026-03-01", "OUT", "Sales", 1, description, "cash");
        insert_cash_flow(*connection, "2026-03-01", "IN", "Other", 1, description, "cash");
    }
    ASSERT_EQ(claimed.size(), 9u);
    EXPECT_EQ(order_cash_rows(*connection, 1), claimed);
}

}  // namespace
}  // namespace tillora::db
