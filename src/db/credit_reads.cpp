/*
 * Builds the SQL for unpaid credit orders and reads two sets of totals from it. Each statement is
 * a template whose condition and owed amount come from the shared credit-order definitions, so the
 * totals and the list pick orders by the same rule. A statement is formatted at its first use and
 * kept in a static for later calls.
 */
#include "db/credit_reads.h"

#include <fmt/format.h>

#include "db/credit_orders.h"
#include "db/query.h"
#include "db/records/customer_records.h"

namespace tillora::db {
// The text goes through fmt, so a literal brace in it must be doubled. The arguments are named, so
// a statement may use one placeholder and leave the other out, as the order list does.
std::string credit_statement(std::string_view sql, OrdersAlias alias) {
    const bool joined = alias == OrdersAlias::o;
    return fmt::format(
        fmt::runtime(sql),
        fmt::arg("credit", joined ? k_owing_credit_order_joined : k_owing_credit_order),
        fmt::arg("owed", joined ? k_owed_joined : k_owed));
}

json credit_total_balance(DbPool& pool) {
    // SUM over no rows is NULL, so COALESCE gives 0.0 when nothing is owed. Rounding comes after
    // the sum and drops its floating-point noise: 0.1 + 0.2 gives 0.3.
    static const std::string sql = credit_statement(
        "SELECT ROUND(COALESCE(SUM({owed}), 0.0), 2) as total_credit, COUNT(*) as credit_count FROM "
        "orders WHERE {credit}",
        OrdersAlias::none);
    return credit_balance_to_json(credit_balance_from_row(pool, sql));
}

json credit_summary(DbPool& pool) {
    // Three unpaid orders of two customers count as 2 customers and 3 orders. With no such order
    // MIN gives NULL for the oldest date.
    static const std::string sql = credit_statement(
        "SELECT COUNT(DISTINCT customer_id) as customers_with_credit, "
        "ROUND(COALESCE(SUM({owed}), 0.0), 2) as total_credit, COUNT(*) as total_credit_orders, MIN(created_at) as "
        "oldest_credit_date FROM orders WHERE {credit} AND customer_id IS NOT NULL",
        OrdersAlias::none);
    auto connection = pool.acquire();
    return credit_summary_to_json(fetch_one(*connection, sql, {}, credit_summary_from_row));
}

// The credit-order index on the date yields one date's orders newest first, so the list is read
// off the index without a sort.
const std::string& credit_orders_sql() {
    // The LEFT JOIN keeps credit sales without a customer, with NULL name and phone; an inner join
    // would drop them from the list.
    static const std::string sql = credit_statement(
        "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM orders o LEFT JOIN "
        "customers c ON o.customer_id = c.id WHERE ({credit}) ORDER BY o.date DESC, o.id DESC",
        OrdersAlias::o);
    return sql;
}

}  // namespace tillora::db
