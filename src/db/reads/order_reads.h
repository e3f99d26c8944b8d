#pragma once
// The orders family's reads, each written once for the terminal's order commands and the LAN
// server's order routes, so that a till and the server answer from the same statement: the
// orders of a date or a range with their discounted-line counts, one order with its customer,
// its lines with their items, its tax lines, the three together as the `OrderWithItems` answer,
// the order filed under a checkout key, and a day's counts.
//
// A list is shared as its statement: the commands read its rows into their typed records, the
// routes answer them as read, every column as stored. Orders of one moment come newest id first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/records/order_records.h"

namespace tillora::db {

// The `OrderSummary` columns of the orders joined to their customers (`o` and `c`), followed by
// TAIL: the WHERE and ORDER BY of a list.
std::string order_summaries_sql(std::string_view tail);

// The orders of the date ?1 (`OrderSummary` columns), newest created first.
const std::string& order_summaries_on_sql();

// The orders dated from ?1 to ?2 (`OrderSummary` columns), newest date first, then newest created.
const std::string& order_summaries_between_sql();

// The `orders` row ?1 alone.
const std::string& order_row_sql();

// The order ?1 with its customer's name and phone.
const std::string& order_sql();

// The order ?1 with its customer's name but not the phone: the row the LAN server answers for one
// order on its own, which its client terminals have always read without the phone.
const std::string& order_with_customer_name_sql();

// The order ?1's sales rows in id order, each joined to its item; a line whose item is gone is
// left out.
const std::string& order_items_sql();

// The order ?1's tax lines in the order they were written.
const std::string& order_taxes_sql();

// {order_count, total_items}: the orders of the date ?1 and their items, of any status.
const std::string& order_day_counts_sql();

// {count}: the orders of the date ?1 that are not wholly returned.
const std::string& kept_order_count_sql();

std::optional<Order> read_order(Connection& connection, std::int64_t order_id);

std::vector<OrderItem> read_order_items(Connection& connection, std::int64_t order_id);

std::vector<OrderTax> read_order_taxes(Connection& connection, std::int64_t order_id);

// The order filed under a till's checkout key, and the fingerprint of the sale it was sent with
// (none for a key filed before fingerprints were kept).
struct OrderKey {
    std::int64_t order_id = 0;
    std::optional<std::string> sale_fingerprint;
};
std::optional<OrderKey> read_order_key(Connection& connection, std::string_view key);

// The order with `items` and `taxes`, or null when there is no such order.
json read_order_with_items(Connection& connection, std::int64_t order_id);

}  // namespace tillora::db
