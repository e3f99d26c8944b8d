#pragma once
// The writes of the tax rates the point of sale may apply, for the taxes commands. Each is one
// statement; the caller holds the transaction.

#include <cstdint>

#include "db/connection.h"
#include "db/records/untyped_inputs.h"

namespace tillora::db {

// Inserts the tax at list position `sort_order`; answers the new id.
std::int64_t insert_tax(Connection& connection, const TaxInput& tax, std::int64_t sort_order);

// Replaces name, rate and the enabled flag; the list position stays.
void update_tax(Connection& connection, std::int64_t id, const TaxInput& tax);

void delete_tax(Connection& connection, std::int64_t id);

}  // namespace tillora::db
