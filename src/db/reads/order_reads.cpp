/*
 * Holds the SQL text of the order reads and runs part of it into typed records or JSON. The
 * functions that take no arguments build their text once, in a local static, and return a
 * reference to it. The list statements share one SELECT and differ in their tails, while the read
 * functions bind their values to numbered parameters.
 */
#include "db/reads/order_reads.h"

#include "db/query.h"

namespace tillora::db {
namespace {

// The LEFT JOIN keeps an order without a customer, with a NULL name and phone. The subquery counts
// lines with a discount above 0, so lines of 0, 5 and NULL count as 1. The trailing space lets a
// tail start at WHERE.
constexpr std::string_view k_summaries =
    "SELECT o.*, c.name as customer_name, c.phone as customer_phone, (SELECT COUNT(*) FROM sales s "
    "WHERE s.order_id = o.id AND s.item_discount > 0) as item_discounts_count FROM orders o LEFT "
    "JOIN customers c ON o.customer_id = c.id ";

}  // namespace

std::string order_summaries_sql(std::string_view tail) {
    return std::string(k_summaries) + std::string(tail);
}

const std::string& order_summaries_on_sql() {
    static const std::string sql =
        order_summaries_sql("WHERE o.date = ?1 ORDER BY o.created_at DESC, o.id DESC");
    return sql;
}

const std::string& order_summaries_between_sql() {
    static const std::string sql = order_summaries_sql(
        "WHERE o.date BETWEEN ?1 AND ?2 ORDER BY o.date DESC, o.created_at DESC, o.id DESC");
    return sql;
}

const std::string& order_row_sql() {
    static const std::string sql = "SELECT * FROM orders WHERE id = ?1";
    return sql;
}

const std::string& order_sql() {
    static const std::string sql =
        "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM orders o LEFT JOIN "
        "customers c ON o.customer_id = c.id WHERE o.id = ?1";
    return sql;
}

const std::string& order_with_customer_name_sql() {
    static const std::string sql =
        "SELECT o.*, c.name as customer_name FROM orders o LEFT JOIN customers c ON "
        "o.customer_id = c.id WHERE o.id = ?1";
    return sql;
}

// The name, category, unit and cost joined here are those of the item's present row, so a later
// change to the item shows in old orders.
const std::string& order_items_sql() {
    static const std::string sql =
        "SELECT s.*, i.name as item_name, i.category, i.unit_type, i.cost_price FROM sales s "
        "JOIN items i ON s.item_id = i.id WHERE s.order_id = ?1 ORDER BY s.id";
    return sql;
}

const std::string& order_taxes_sql() {
    static const std::string sql = "SELECT * FROM order_taxes WHERE order_id = ?1 ORDER BY id ASC";
    return sql;
}

// SUM over no rows is NULL, so COALESCE makes a day without orders answer 0 and 0.
const std::string& order_day_counts_sql() {
    static const std::string sql =
        "SELECT COUNT(*) as order_count, COALESCE(SUM(item_count), 0) as total_items FROM orders "
        "WHERE date = ?1";
    return sql;
}

const std::string& kept_order_count_sql() {
    static const std::string sql =
        "SELECT COUNT(*) as count FROM orders WHERE date = ?1 AND status != 'returned'";
    return sql;
}

std::optional<Order> read_order(Connection& connection, std::int64_t order_id) {
    return fetch_optional(connection, order_sql(), {order_id}, order_from_row);
}

std::vector<OrderItem> read_order_items(Connection& connection, std::int64_t order_id) {
    return fetch_all(connection, order_items_sql(), {order_id}, order_item_from_row);
}

std::vector<OrderTax> read_order_taxes(Connection& connection, std::int64_t order_id) {
    return fetch_all(connection, order_taxes_sql(), {order_id}, order_tax_from_row);
}

// An unknown key gives an empty optional; a key stored with a NULL fingerprint gives an OrderKey
// whose fingerprint is empty.
std::optional<OrderKey> read_order_key(Connection& connection, std::string_view key) {
    return fetch_optional(
        connection, "SELECT order_id, sale_fingerprint FROM order_keys WHERE order_key = ?1", {key},
        [](const Row& row) {
            return OrderKey{row.integer("order_id"), row.opt_text("sale_fingerprint")};
        });
}

// The order is read first, so an unknown id costs one statement and answers JSON null.
json read_order_with_items(Connection& connection, std::int64_t order_id) {
    const std::optional<Order> order = read_order(connection, order_id);
    if (!order) return nullptr;
    return order_with_items_to_json(*order, read_order_items(connection, order_id),
                                    read_order_taxes(connection, order_id));
}

}  // namespace tillora::db
