#pragma once
// The reads of an order's returns that the return commands share: what has been returned of each
// product so far, and the sale lines a return is weighed against.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/records/return_records.h"

namespace tillora::db {

// One total per product returned from the order, over all its returns; no order of the rows.
std::vector<ReturnedItemTotal> read_returned_item_totals(Connection& connection,
                                                         std::int64_t order_id);

// One sale line of an order: its product, quantity and total after its own discount.
struct SoldLine {
    std::int64_t item_id = 0;
    std::optional<std::string> item_name;  // the product's name; none once the product is gone
    double quantity = 0.0;
    double total_amount = 0.0;
};

// The order's sale lines in id order, each with its product's name.
std::vector<SoldLine> read_sold_lines(Connection& connection, std::int64_t order_id);

}  // namespace tillora::db
