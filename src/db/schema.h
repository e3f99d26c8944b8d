#pragma once
// The business database's tables, indexes and default rows, created idempotently at every start.

#include <string_view>

#include "db/pool.h"

namespace tillora::db {

// Runs every schema statement in order, each on its own in auto-commit mode; throws CommandError
// with the first failing statement's database error. Statements that ran before it stay in effect.
void create_tables(DbPool& pool);

// The CREATE statements of the two tax tables. The upgrade steps run exactly these texts again, so
// an older file gets the same tables as a new one.
extern const std::string_view k_create_taxes_table;
extern const std::string_view k_create_order_taxes_table;

}  // namespace tillora::db
