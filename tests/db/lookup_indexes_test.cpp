// A day's figures and an order's cash rows are read through indexes, so that their cost does not
// grow with the shop's history; and the index form of an order's cash rows finds exactly the rows
// the order's matcher claims.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/init_database.h"
#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/writes/cash_writes.h"
#include "services/reports/day_figures.h"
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

TEST_F(LookupIndexesTest, TheDaysNewItemsAndAnOrdersCashRowsAreSearchedThroughTheirIndexes) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> run;
        const char* fragment;
        const char* table;
        const char* search;  // the index and the terms it is searched by
    };
    const Case cases[] = {
        {"items added on the day",
         [](Connection& connection) { day_figures(connection, "2026-03-01"); },
         "FROM items WHERE created_at", "items",
         "INDEX idx_items_created_at (created_at>? AND created_at<?)"},
        {"an order's cash rows", [](Connection& connection) { order_cash_rows(connection, 12); },
         "FROM cash_flow WHERE category", "cash_flow",
         "INDEX idx_cash_flow_description (category=? AND type=? AND description>? AND "
         "description<?)"},
    };
    for (const Case& c : cases) {
        auto connection = m_pool->acquire();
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
