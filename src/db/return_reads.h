#pragma once
// The reads of an order's returns that the return commands share: what has been returned of each
// product so far, and what was sold of each.

#include <cstdint>
#include <map>
#include <vector>

#include "db/connection.h"
#include "db/records/return_records.h"

namespace tillora::db {

// One total per product returned from the order, over all its returns; no order of the rows.
std::vector<ReturnedItemTotal> read_returned_item_totals(Connection& connection, std::int64_t order_id);

// Item id -> quantity, summed over the order's sale lines.
std::map<std::int64_t, double> read_sold_quantities(Connection& connection, std::int64_t order_id);

}  // namespace tillora::db
