#pragma once
// The active products at or under their low-stock threshold, kept as a table by the database's
// own triggers on items and stock, so the dashboard counts them without reading every product.
// Every writer counts alike: the commands, the LAN routes, the seeder, a restore and the sqlite3
// tool.

#include <cstdint>
#include <string_view>

#include "db/connection.h"
#include "db/pool.h"

namespace tillora::db {

// The low-stock rule over `items i LEFT JOIN stock s ON i.id = s.item_id`: an active product
// without a stock row has stock 0, and a NULL threshold never counts as low.
inline constexpr std::string_view k_low_stock_condition =
    "i.status = 'active' AND COALESCE(s.current_quantity, 0.0) <= i.low_stock_threshold";

// Creates the table, its triggers and its rows from the products already stored, in one
// transaction, when the table is missing; an upgrade step, run at each opening after the tables
// exist. A file that has the table has had its triggers since it was made.
void prepare_low_stock_rows(DbPool& pool);

// How many rows of that join pass the rule now.
std::int64_t low_stock_count(Connection& connection);

}  // namespace tillora::db
