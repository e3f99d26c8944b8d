/*
 * Checks that the count of products running low stays right when products or their stock rows are
 * changed by plain SQL. Each case opens a fresh database, writes the same six products, applies
 * its own statements and reads low_stock_count. The answer is compared with a number worked out by
 * hand and with a count taken straight from the two tables.
 */
#include "db/low_stock_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/init_database.h"
#include "db/query.h"
#include "support/temp_dir.h"

namespace tillora::db {
namespace {

// Products 1 to 5: under, at and over their threshold, one without a stock row, one inactive and
// low; product 6 has no threshold.
constexpr const char* k_products[] = {
    "INSERT INTO items (id, name, category, low_stock_threshold, status) VALUES (1, 'A', 'G', "
    "10, 'active'), (2, 'B', 'G', 5, 'active'), (3, 'C', 'G', 5, 'active'), (4, 'D', 'G', 1, "
    "'active'), (5, 'E', 'G', 10, 'inactive'), (6, 'F', 'G', NULL, 'active')",
    "INSERT INTO stock (id, item_id, current_quantity) VALUES (1, 1, 2), (2, 2, 5), (3, 3, 5.5), "
    "(5, 5, 0), (6, 6, -1)",
};

// Works the count out from the rows themselves. The left join keeps a product without a stock row,
// which COALESCE reads as 0, and a NULL threshold makes the comparison NULL, so product 6 is left
// out although its stock is -1.
std::int64_t plain_count(Connection& connection) {
    return fetch_one(connection,
                     "SELECT COUNT(*) FROM items i LEFT JOIN stock s ON i.id = s.item_id WHERE "
                     "i.status = 'active' AND COALESCE(s.current_quantity, 0.0) <= "
                     "i.low_stock_threshold",
                     {}, [](const Row& row) { return row.integer_at(0); });
}

TEST(LowStockRows, EveryChangeOfAProductOrItsStockKeepsTheCount) {
    struct Case {
        const char* name;
        std::vector<const char*> statements;
        std::int64_t count;
    };
    // As stocked, products 1 (2 <= 10), 2 (5 <= 5) and 4 (0 <= 1) count, which gives 3. Moving
    // product 1's stock row to product 4 leaves product 1 at 0 and puts product 4 at 2, over its
    // threshold of 1, so products 1 and 2 remain.
    const Case cases[] = {
        {"as stocked", {}, 3},
        {"new product without stock",
         {"INSERT INTO items (name, category, low_stock_threshold) VALUES ('G', 'G', 0)"},
         4},
        {"stocked up", {"UPDATE stock SET current_quantity = 50 WHERE item_id = 1"}, 2},
        {"sold down", {"UPDATE stock SET current_quantity = 5 WHERE item_id = 3"}, 4},
        {"stock row added", {"INSERT INTO stock (item_id, current_quantity) VALUES (4, 3)"}, 2},
        {"stock row removed", {"DELETE FROM stock WHERE item_id = 3"}, 4},
        {"stock row moved", {"UPDATE stock SET item_id = 4 WHERE item_id = 1"}, 2},
        {"threshold raised", {"UPDATE items SET low_stock_threshold = 6 WHERE id = 3"}, 4},
        {"threshold cleared", {"UPDATE items SET low_stock_threshold = NULL WHERE id = 1"}, 2},
        {"made inactive", {"UPDATE items SET status = 'inactive' WHERE id = 2"}, 2},
        {"made active", {"UPDATE items SET status = 'active' WHERE id = 5"}, 4},
        {"product deleted",
         {"DELETE FROM stock WHERE item_id = 1", "DELETE FROM items WHERE id = 1"},
         2},
        {"product id changed", {"UPDATE items SET id = 40 WHERE id = 4"}, 3},
        {"name edited", {"UPDATE items SET name = 'A2' WHERE id = 1"}, 3},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        auto pool = init_database(database_url((dir.path() / "shop.db").string()));
        auto connection = pool->acquire();
        for (const char* sql : k_products) execute(*connection, sql);
        for (const char* sql : c.statements) execute(*connection, sql);
        EXPECT_EQ(low_stock_count(*connection), c.count) << c.name;
        EXPECT_EQ(low_stock_count(*connection), plain_count(*connection)) << c.name;
    }
}

}  // namespace
}  // namespace tillora::db
