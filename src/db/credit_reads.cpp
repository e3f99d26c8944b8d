#include "db/credit_reads.h"

#include <fmt/format.h>

#include "db/credit_orders.h"
#include "db/query.h"
#include "db/records/customer_records.h"

namespace tillora::db {
std::string with_condition(std::string_view sql, std::string_view condition) {
    return fmt::format(fmt::runtime(sql), condition);
}

json credit_total_balance(DbPool& pool) {
    static const std::string sql = with_condition(
        "SELECT COALESCE(SUM(total_amount), 0.0) as total_credit, COUNT(*) as credit_count FROM "
        "orders WHERE {}",
        k_credit_order);
    return credit_balance_to_json(credit_balance_from_row(pool, sql));
}

json credit_summary(DbPool& pool) {
    static const std::string sql = with_condition(
        "SELECT COUNT(DISTINCT customer_id) as customers_with_credit, COALESCE(SUM(total_amount), "
        "0.0) as total_credit, COUNT(*) as total_credit_orders, MIN(created_at) as "
        "oldest_credit_date FROM orders WHERE {} AND customer_id IS NOT NULL",
        k_credit_order);
    auto connection = pool.acquire();
    return credit_summary_to_json(fetch_one(*connection, sql, {}, credit_summary_from_row));
}

// The credit-order index on the date yields one date's orders newest first, so the list is read
// off the index without a sort.
const std::string& credit_orders_sql() {
    static const std::string sql = with_condition(
        "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM orders o LEFT JOIN "
        "customers c ON o.customer_id = c.id WHERE ({}) ORDER BY o.date DESC, o.id DESC",
        k_credit_order_joined);
    return sql;
}

}  // namespace tillora::db
