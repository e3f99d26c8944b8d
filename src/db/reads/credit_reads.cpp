/*
 * Builds the SQL about credit orders and runs part of it. credit_statement writes the shared
 * condition and the owed expression into a text, and each finished text stays in a function-local
 * static, so the splicing happens on the first call only. The balance and summary functions borrow
 * a pooled connection and answer JSON, while the list functions only return their statement for
 * callers to bind and run. The remaining reads use the caller's connection, so they can take part
 * in a transaction open on it, and answer empty when no row matches.
 */
#include "db/reads/credit_reads.h"

#include <fmt/format.h>

#include "db/credit_orders.h"
#include "db/query.h"
#include "db/records/customer_records.h"

namespace tillora::db {

std::string credit_statement(std::string_view sql, OrdersAlias alias) {
    const bool joined = alias == OrdersAlias::o;
    // The text is not known at compile time, hence fmt::runtime, and a mistaken placeholder name
    // throws on the first call instead of failing the build. A text may leave out {owed}, as the
    // order lists do; a literal brace would have to be doubled.
    return fmt::format(
        fmt::runtime(sql),
        fmt::arg("credit", joined ? k_owing_credit_order_joined : k_owing_credit_order),
        fmt::arg("owed", joined ? k_owed_joined : k_owed));
}

json credit_total_balance(DbPool& pool) {
    // An aggregate without GROUP BY yields one row even when no order matches. SUM is then NULL,
    // and COALESCE makes it 0.0.
    static const std::string sql = credit_statement(
        "SELECT ROUND(COALESCE(SUM({owed}), 0.0), 2) as total_credit, COUNT(*) as credit_count "
        "FROM orders WHERE {credit}",
        OrdersAlias::none);
    return credit_balance_to_json(credit_balance_from_row(pool, sql));
}

json customer_credit_balance(DbPool& pool, std::int64_t customer_id) {
    // An unknown customer id is no error here: no order matches, and the one aggregate row still
    // comes back with zeros.
    static const std::string sql = credit_statement(
        "SELECT ROUND(COALESCE(SUM({owed}), 0.0), 2) as total_credit, COUNT(*) as credit_count "
        "FROM orders WHERE customer_id = ?1 AND {credit}",
        OrdersAlias::none);
    return credit_balance_to_json(credit_balance_from_row(pool, sql, {customer_id}));
}

json credit_summary(DbPool& pool) {
    // COUNT(DISTINCT) skips NULL customers by itself, but the sum, the order count and the oldest
    // date would not, so the last condition keeps all four over the same orders. Two orders of
    // customer 7 and one of customer 9 give 2 customers and 3 orders. With no matching order the
    // oldest date is NULL.
    static const std::string sql = credit_statement(
        "SELECT COUNT(DISTINCT customer_id) as customers_with_credit, "
        "ROUND(COALESCE(SUM({owed}), 0.0), 2) as total_credit, COUNT(*) as total_credit_orders, "
        "MIN(created_at) as oldest_credit_date FROM orders WHERE {credit} AND customer_id IS NOT "
        "NULL",
        OrdersAlias::none);
    auto connection = pool.acquire();
    return credit_summary_to_json(fetch_one(*connection, sql, {}, credit_summary_from_row));
}

// The credit-order index on the date yields one date's orders newest first, so the list is read
// off the index without a sort.
const std::string& credit_orders_sql() {
    // The LEFT JOIN keeps orders without a customer, whose name and phone come back NULL.
    static const std::string sql = credit_statement(
        "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM orders o LEFT JOIN "
        "customers c ON o.customer_id = c.id WHERE ({credit}) ORDER BY o.date DESC, o.id DESC",
        OrdersAlias::o);
    return sql;
}

const std::string& customer_credit_orders_sql() {
    static const std::string sql = credit_statement(
        "SELECT o.*, c.name as customer_name FROM orders o LEFT JOIN customers c ON o.customer_id "
        "= c.id WHERE o.customer_id = ?1 AND ({credit}) ORDER BY o.created_at DESC",
        OrdersAlias::o);
    return sql;
}

// The balances are grouped over the unpaid credit orders alone, which their partial index
// serves, and joined to the few customers who owe, never grouped over every customer.
const std::string& customers_with_credit_sql() {
    // Balances are rounded before HAVING tests them, so a customer left with 0.004 counts as 0.0
    // and drops out. Orders without a customer form a NULL group, which the inner join discards.
    static const std::string sql = credit_statement(
        "SELECT c.*, cb.balance as credit_balance, cb.order_count as credit_orders_count, "
        "cb.last_date as last_credit_date FROM customers c INNER JOIN (SELECT customer_id, "
        "ROUND(SUM({owed}), 2) as balance, COUNT(*) as order_count, MAX(created_at) as last_date "
        "FROM orders WHERE {credit} GROUP BY customer_id HAVING balance > 0) cb ON c.id = "
        "cb.customer_id ORDER BY cb.balance DESC",
        OrdersAlias::none);
    return sql;
}

// Both figures of every customer come from one statement: two grouped passes over the orders
// joined to the customers, never a query per customer.
const std::string& customers_with_stats_sql() {
    // Each subquery is grouped to one row per customer before the join. Joining the orders and the
    // credit orders directly would multiply them: 3 orders, 2 of them on credit, would count as 6.
    // The LEFT JOINs keep customers with no orders, whose NULL figures become 0.
    static const std::string sql = credit_statement(
        "SELECT c.*, COALESCE(total_orders.order_count, 0) as order_count, "
        "COALESCE(credit_orders.credit_balance, 0.0) as credit_balance FROM customers c LEFT JOIN "
        "(SELECT customer_id, COUNT(*) as order_count FROM orders GROUP BY customer_id) "
        "total_orders ON c.id = total_orders.customer_id LEFT JOIN (SELECT customer_id, "
        "ROUND(SUM({owed}), 2) as credit_balance FROM orders WHERE {credit} GROUP BY customer_id) "
        "credit_orders ON c.id = credit_orders.customer_id ORDER BY c.name",
        OrdersAlias::none);
    return sql;
}

std::optional<PaidOrderHead> read_paid_order_head(Connection& connection, std::int64_t order_id) {
    // No credit condition is applied, so a caller can tell an unknown order, which gives no row,
    // from one paid another way.
    static const std::string sql =
        fmt::format("SELECT payment_method, status, {} as owed FROM orders WHERE id = ?1", k_owed);
    return fetch_optional(connection, sql, {order_id}, [](const Row& row) {
        return PaidOrderHead{row.opt_text("payment_method"), row.opt_text("status"),
                             row.real("owed")};
    });
}

std::optional<double> read_credit_owed(Connection& connection, std::int64_t order_id) {
    // The filter is k_credit_order, not the owing condition that the lists and sums use; swapping
    // them would change which orders get an answer.
    static const std::string sql =
        fmt::format("SELECT {} as owed FROM orders WHERE id = ?1 AND {}", k_owed, k_credit_order);
    return fetch_optional(connection, sql, {order_id},
                          [](const Row& row) { return row.real("owed"); });
}

std::optional<FiledPayment> read_filed_payment(Connection& connection,
                                               std::string_view payment_key) {
    // The amount is read from the cash-book row itself, not from the key's record. As the join is
    // inner, a key whose payment_id matches no cash_flow row also reads as none.
    return fetch_optional(connection,
                          "SELECT c.amount, k.order_id, k.asked_amount FROM payment_keys k "
                          "JOIN cash_flow c ON c.id = k.payment_id WHERE k.payment_key = ?1",
                          {payment_key}, [](const Row& row) {
                              return FiledPayment{row.real("amount"), row.opt_integer("order_id"),
                                                  row.opt_real("asked_amount")};
                          });
}

}  // namespace tillora::db
