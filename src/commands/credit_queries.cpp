// The credit reads: what one customer owes and on which orders, what the whole business is owed,
// the customers who owe, a summary for the credits page, and every unpaid credit order. Every
// figure uses the one definition of a credit order (credit_orders.h).

#include <fmt/format.h>

#include "commands/families.h"
#include "db/credit_orders.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/records/customer_records.h"
#include "db/records/order_records.h"

namespace tillora {
namespace {

// A statement with the credit-order condition spliced in place of its one "{}".
std::string with_condition(std::string_view sql, std::string_view condition) {
    return fmt::format(fmt::runtime(sql), condition);
}

Answer credit_get_customer_orders(CommandContext& context, const Arguments& args) {
    static const std::string sql = with_condition(
        "SELECT o.*, c.name as customer_name FROM orders o LEFT JOIN customers c ON o.customer_id "
        "= "
        "c.id WHERE o.customer_id = ?1 AND ({}) ORDER BY o.created_at DESC",
        db::k_credit_order_joined);
    auto connection = context.pool().acquire();
    return Answer::from_text(
        db::list_text(*connection, sql, {args.integer("customerId")}, db::customer_order_from_row));
}

Answer credit_get_customer_balance(CommandContext& context, const Arguments& args) {
    static const std::string sql = with_condition(
        "SELECT COALESCE(SUM(total_amount), 0.0) as total_credit, COUNT(*) as credit_count FROM "
        "orders "
        "WHERE customer_id = ?1 AND {}",
        db::k_credit_order);
    return db::credit_balance_to_json(
        db::credit_balance_from_row(context.pool(), sql, {args.integer("customerId")}));
}

// Walk-in credit sales (no customer) count here, unlike in the summary.
Answer credit_get_total_balance(CommandContext& context, const Arguments&) {
    static const std::string sql = with_condition(
        "SELECT COALESCE(SUM(total_amount), 0.0) as total_credit, COUNT(*) as credit_count FROM "
        "orders WHERE {}",
        db::k_credit_order);
    return db::credit_balance_to_json(db::credit_balance_from_row(context.pool(), sql));
}

// The condition sits in the join, so every customer forms a group; inactive customers are listed.
Answer credit_get_all_customers_with_credit(CommandContext& context, const Arguments&) {
    static const std::string sql = with_condition(
        "SELECT c.id, c.name, c.phone, c.address, c.status, COALESCE(SUM(o.total_amount), 0.0) as "
        "credit_balance, "
        "COUNT(o.id) as credit_orders_count, MAX(o.created_at) as last_credit_date FROM customers "
        "c "
        "LEFT JOIN orders o ON c.id = o.customer_id AND ({}) GROUP BY c.id HAVING credit_balance > "
        "0 "
        "ORDER BY credit_balance DESC",
        db::k_credit_order_joined);
    auto connection = context.pool().acquire();
    return Answer::from_text(
        db::list_text(*connection, sql, {}, db::customer_with_credit_from_row));
}

// Only credit orders that name a customer.
Answer credit_get_summary(CommandContext& context, const Arguments&) {
    static const std::string sql = with_condition(
        "SELECT COUNT(DISTINCT customer_id) as customers_with_credit, COALESCE(SUM(total_amount), "
        "0.0) as "
        "total_credit, COUNT(*) as total_credit_orders, MIN(created_at) as oldest_credit_date FROM "
        "orders "
        "WHERE {} AND customer_id IS NOT NULL",
        db::k_credit_order);
    auto connection = context.pool().acquire();
    return db::credit_summary_to_json(
        db::fetch_one(*connection, sql, {}, db::credit_summary_from_row));
}

// Orders of one date come newest first, by id. The credit-order index on the date yields them in
// that order, so the list is read off the index without a sort.
Answer credit_get_all_orders(CommandContext& context, const Arguments&) {
    static const std::string sql = with_condition(
        "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM orders o LEFT JOIN "
        "customers c "
        "ON o.customer_id = c.id WHERE ({}) ORDER BY o.date DESC, o.id DESC",
        db::k_credit_order_joined);
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, sql, {}, db::order_from_row));
}

}  // namespace

const CommandFamily& credit_queries_family() {
    static const CommandFamily family = {
        {"credit_get_all_customers_with_credit",
         {},
         credit_get_all_customers_with_credit,
         route::get("/api/customers/with-credit")},
        {"credit_get_all_orders", {}, credit_get_all_orders, route::get("/api/credit/orders")},
        {"credit_get_customer_balance",
         {arg::integer("customerId")},
         credit_get_customer_balance,
         route::get("/api/customers/{customerId}/credit-balance")},
        {"credit_get_customer_orders",
         {arg::integer("customerId")},
         credit_get_customer_orders,
         route::get("/api/customers/{customerId}/credit-orders")},
        {"credit_get_summary", {}, credit_get_summary, route::get("/api/credit/summary")},
        {"credit_get_total_balance",
         {},
         credit_get_total_balance,
         route::get("/api/credit/total-balance")},
    };
    return family;
}

}  // namespace tillora
