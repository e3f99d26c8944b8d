#pragma once
// A counter for each kind of shop data a page lists (the catalogue, the stock, the orders, the
// customers), moved on by every change to its tables, so that a page learns from one small read
// whether what it drew last is still what is stored. The database's own triggers move them, so
// every writer counts alike: the commands, the LAN routes, a restore, the seeder and the sqlite3
// tool.

#include "db/connection.h"
#include "db/pool.h"
#include "util/json_writer.h"

namespace tillora::db {

// Creates the counters' table, its rows and the triggers where missing, in one transaction; an
// upgrade step, run at each opening after the tables exist.
void prepare_change_counters(DbPool& pool);

// {"catalogue": n, "customers": n, "orders": n, "stock": n}. The numbers mean nothing but
// themselves: a page compares them for equality only.
json read_data_versions(Connection& connection);

// Data put in place of the live data (a restore, an import) brings the counters it was saved
// with, which may repeat numbers a page (of any terminal) saw with other rows. Moves each counter
// past both those and `before`, read_data_versions' answer from before the replacement.
void move_counters_past(Connection& connection, const json& before);

}  // namespace tillora::db
