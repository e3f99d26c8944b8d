#pragma once
// The upgrade steps that bring a database of an earlier release to the current schema. They run at
// every start, right after create_tables, and change nothing on a current database.

#include <string_view>

#include "db/pool.h"

namespace tillora::db {

// Throws CommandError with the first failing statement's error.
void run_migrations(DbPool& pool);

bool column_exists(DbPool& pool, std::string_view table, std::string_view column);

void add_column_if_missing(DbPool& pool, std::string_view table, std::string_view column,
                           std::string_view definition);

}  // namespace tillora::db
