#pragma once
// The business database's tables, indexes and default rows, created idempotently at every start.

#include "db/pool.h"

namespace tillora::db {

// Runs every schema statement in order, each on its own; throws CommandError with the first
// failing statement's database error.
void create_tables(DbPool& pool);

}  // namespace tillora::db
