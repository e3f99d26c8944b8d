#pragma once
// The returns family's reads, each written once for the terminal's return commands, the return
// service and the LAN server's return routes, so that a till and the server answer from the same
// statement: an order's returns, one return with its lines, what has been returned of each
// product so far, the returned total of an order, and the sale lines a return is weighed against.
//
// A list is shared as its statement: the commands read its rows into their typed records, the
// routes answer them as read, every column as stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/records/return_records.h"

namespace tillora::db {

// The returns of the order ?1 with their `items_summary`, newest created first, then newest id.
const std::string& returns_of_order_sql();

// The return ?1.
const std::string& return_sql();

// The lines of the return ?1 in the order they were written.
const std::string& return_items_sql();

// One total per product returned from the order ?1, over all its returns, by product id.
const std::string& returned_item_totals_sql();

// {total_returned}: the sum of the order ?1's returns, NULL without returns.
const std::string& returned_total_sql();

// {returned_amount, order_total}: the order ?1's returned sum and its total, both as reals and 0.0
// when missing, from one statement so that they describe one moment.
const std::string& return_order_status_sql();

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
