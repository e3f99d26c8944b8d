#pragma once
// The reads of one order that several commands share: the order with its customer, its lines with
// their items, its tax lines, and the three together as the `OrderWithItems` answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/records/order_records.h"

namespace tillora::db {

std::optional<Order> read_order(Connection& connection, std::int64_t order_id);

// The order's sales rows in id order, each joined to its item; a line whose item is gone is left
// out.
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
