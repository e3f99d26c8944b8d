/*
 * Runs fixed SELECTs for one order on the connection the caller passes in and maps the rows to
 * records. Nothing here writes or opens a transaction, so a caller who needs the order, lines and
 * taxes to agree with each other must hold a transaction around the calls.
 */
#include "db/order_reads.h"

#include "db/query.h"

namespace tillora::db {

// The LEFT JOIN keeps an order whose customer is missing; customer_name and customer_phone are
// then null in the row.
std::optional<Order> read_order(Connection& connection, std::int64_t order_id) {
    return fetch_optional(
        connection,
        "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM orders o "
        "LEFT JOIN customers c ON o.customer_id = c.id WHERE o.id = ?1",
        {order_id}, order_from_row);
}

std::vector<OrderItem> read_order_items(Connection& connection, std::int64_t order_id) {
    return fetch_all(
        connection,
        "SELECT s.*, i.name as item_name, i.category, i.unit_type, i.cost_price FROM sales s "
        "JOIN items i ON s.item_id = i.id WHERE s.order_id = ?1 ORDER BY s.id",
        {order_id}, order_item_from_row);
}

std::vector<OrderTax> read_order_taxes(Connection& connection, std::int64_t order_id) {
    return fetch_all(connection, "SELECT * FROM order_taxes WHERE order_id = ?1 ORDER BY id ASC",
                     {order_id}, order_tax_from_row);
}

std::optional<OrderKey> read_order_key(Connection& connection, std::string_view key) {
    return fetch_optional(
        connection, "SELECT order_id, sale_fingerprint FROM order_keys WHERE order_key = ?1", {key},
        [](const Row& row) {
            return OrderKey{row.integer("order_id"), row.opt_text("sale_fingerprint")};
        });
}

json read_order_with_items(Connection& connection, std::int64_t order_id) {
    const std::optional<Order> order = read_order(connection, order_id);
    // An unknown id ends here as JSON null, before the line and tax queries run.
    if (!order) return nullptr;
    return order_with_items_to_json(*order, read_order_items(connection, order_id),
                                    read_order_taxes(connection, order_id));
}

}  // namespace tillora::db
