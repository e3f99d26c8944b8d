/*
 * Supplies the customer statements and runs two of them, the reads by id and by phone, which
 * answer empty when no row matches. The other texts are returned for callers to bind and run, each
 * built once on its first call.
 */
#include "db/reads/customer_reads.h"

#include "db/credit_orders.h"
#include "db/query.h"

namespace tillora::db {

const std::string& customers_sql() {
    static const std::string sql = "SELECT * FROM customers ORDER BY name";
    return sql;
}

const std::string& active_customers_sql() {
    static const std::string sql = "SELECT * FROM customers WHERE status = 'active' ORDER BY name";
    return sql;
}

const std::string& customer_by_id_sql() {
    static const std::string sql = "SELECT * FROM customers WHERE id = ?1";
    return sql;
}

std::optional<Customer> read_customer(Connection& connection, std::int64_t id) {
    return fetch_optional(connection, customer_by_id_sql(), {id}, customer_from_row);
}

const std::string& customers_created_on_sql() {
    // DATE cuts the time off, so '2024-03-05 14:22:10' matches ?1 only when that is written
    // '2024-03-05'.
    static const std::string sql = "SELECT * FROM customers WHERE DATE(created_at) = ?1";
    return sql;
}

const std::string& active_customers_like_sql() {
    // The caller puts the wildcards into the patterns: '%ann%' finds the text anywhere, a bare
    // 'ann' only as the whole value. Both parameters must be bound, even to the same pattern. The
    // parentheses keep the status condition applied to phone matches too.
    static const std::string sql =
        "SELECT * FROM customers WHERE status = 'active' AND (name LIKE ?1 OR phone LIKE ?2) "
        "ORDER BY name LIMIT 10";
    return sql;
}

const std::string& customers_like_sql() {
    static const std::string sql =
        "SELECT * FROM customers WHERE name LIKE ?1 OR phone LIKE ?1 ORDER BY name";
    return sql;
}

const std::string& customer_order_count_sql() {
    static const std::string sql =
        "SELECT COUNT(*) as order_count FROM orders WHERE customer_id = ?1";
    return sql;
}

std::optional<Customer> find_customer_by_phone(Connection& connection, std::string_view phone) {
    return fetch_optional(connection, "SELECT * FROM customers WHERE phone = ?1", {phone},
                          customer_from_row);
}

const std::string& customer_sale_count_sql() {
    static const std::string sql = "SELECT COUNT(*) as count FROM sales WHERE customer_id = ?1";
    return sql;
}

const std::string& customer_owing_credit_order_count_sql() {
    // The literal ends in a blank because the shared condition is appended directly after AND.
    static const std::string sql =
        "SELECT COUNT(*) as count FROM orders WHERE customer_id = ?1 AND " +
        std::string(k_owing_credit_order);
    return sql;
}

}  // namespace tillora::db
