// A window of the product list is read through an index in its order, so that its cost follows
// the window and not the catalogue: no statement sorts the products it reads, except the stock
// sorts, whose figure lives in the stock table. An older file gets the indexes when opened.

#include "db/reads/item_window_reads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/init_database.h"
#include "db/query.h"
#include "support/temp_dir.h"

namespace tillora::db {
namespace {

class ItemWindowReadsTest : public ::testing::Test {
  protected:
    void SetUp() override { m_pool = init_database(database_url(path())); }
    std::string path() const { return (m_dir.path() / "business.db").string(); }

    testing::TempDir m_dir;
    std::shared_ptr<DbPool> m_pool;
};

// How SQLite reads the window statement the read prepared last: the statement is taken back from
// the connection rather than written out again. SQLite lists a connection's statements newest
// first.
std::string window_plan(Connection& connection) {
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(connection.handle(), nullptr); stmt;
         stmt = sqlite3_next_stmt(connection.handle(), stmt)) {
        const std::string sql = sqlite3_sql(stmt);
        if (sql.starts_with("EXPLAIN") || sql.find("LIMIT ? OFFSET ?") == std::string::npos) {
            continue;
        }
        std::string plan;
        for (const std::string& line : fetch_all(connection, "EXPLAIN QUERY PLAN " + sql, {},
                                                 [](const Row& row) { return row.text("detail"); }))
            plan += line + "\n";
        return plan;
    }
    return "";
}

TEST_F(ItemWindowReadsTest, EveryColumnSortReadsAnIndexInItsOrderInBothDirections) {
    struct Case {
        const char* sort;
        const char* category;
        const char* status;
        bool sorted_by_index;
    };
    const Case cases[] = {
        {"", "", "", true},
        {"", "", "active", true},
        {"", "Bakery", "active", true},
        {"", "Bakery", "", true},
        {"id", "", "", true},
        {"barcode", "", "", true},
        {"name", "", "", true},
        {"category", "", "", true},
        {"cost_price", "", "", true},
        {"selling_price", "", "", true},
        {"unit_type", "", "", true},
        {"status", "", "", true},
        {"low_stock_threshold", "", "", true},
        {"stock", "", "", false},
        {"stock_value", "", "", false},
    };
    for (const Case& c : cases) {
        for (SortDirection direction : {SortDirection::ascending, SortDirection::descending}) {
            auto connection = m_pool->acquire();
            ItemWindowQuery query{"", c.category, c.status, "", c.sort, direction, 0, 100};
            read_item_window(*connection, query);
            const std::string plan = window_plan(*connection);
            const std::string label = std::string(c.sort) + " " + c.category + " " + c.status;
            ASSERT_FALSE(plan.empty()) << label;
            EXPECT_EQ(plan.find("TEMP B-TREE") == std::string::npos, c.sorted_by_index)
                << label << "\n"
                << plan;
        }
    }
}

TEST_F(ItemWindowReadsTest, AFileWithoutTheIndexesGetsThemWhenOpened) {
    const auto window_indexes = [](DbPool& pool) {
        auto connection = pool.acquire();
        return fetch_one(*connection,
                         "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                         "('idx_items_category_name', 'idx_items_status_category_name', "
                         "'idx_items_name_nocase', 'idx_items_cost_price')",
                         {}, [](const Row& row) { return row.integer_at(0); });
    };
    ASSERT_EQ(window_indexes(*m_pool), 4);
    execute(*m_pool, "DROP INDEX idx_items_category_name");
    execute(*m_pool, "DROP INDEX idx_items_name_nocase");
    m_pool.reset();
    m_pool = init_database(database_url(path()));
    EXPECT_EQ(window_indexes(*m_pool), 4);
}

}  // namespace
}  // namespace tillora::db
