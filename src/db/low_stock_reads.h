#pragma once
// The active products at or under their low-stock threshold, lowest stock first: the whole list,
// or its head with the length of the whole, for a page that shows only a few.

#include <cstdint>
#include <vector>

#include "db/connection.h"
#include "db/records/catalogue_records.h"

namespace tillora::db {

std::vector<ItemStock> read_low_stock(Connection& connection);

// {"items": the first LIMIT products of the list, "count": the length of the whole list}, read in
// one snapshot so that the two agree.
json read_low_stock_head(Connection& connection, std::int64_t limit);

}  // namespace tillora::db
