#pragma once
// The upgrade steps that bring a database of an earlier release to the current schema. They run at
// every start, right after create_tables, and change nothing on a current database. There is no
// version number: every step tests the database first or is a statement that does nothing once
// its work is done.

#include <string_view>

#include "db/connection.h"
#include "db/pool.h"

namespace tillora::db {

// Throws CommandError with the first failing statement's error; the steps before it stay done.
void run_migrations(DbPool& pool);

// Whether `table` has a column named exactly `column` (false for a missing table). Both names are
// written into the statement text, so they must be plain SQL names (letters, digits, underscores):
// any other name is refused with CommandError rather than run.
bool column_exists(DbPool& pool, std::string_view table, std::string_view column);

// Whether the database has a table named exactly `name`.
bool table_exists(Connection& connection, std::string_view name);

// Adds the column with `definition` (the text after the name in ALTER TABLE ... ADD COLUMN) when
// the table lacks it. The definition is written into the statement as it stands, so callers pass
// only fixed texts of their own.
void add_column_if_missing(DbPool& pool, std::string_view table, std::string_view column,
                           std::string_view definition);

}  // namespace tillora::db
