// The credit reads: what one customer owes and on which orders, what the whole business is owed,
// the customers who owe, a summary for the credits page, and every unpaid credit order. Every
// figure uses the one definition of a credit order (credit_orders.h).

#include "commands/families.h"
#include "db/credit_reads.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/records/customer_records.h"
#include "db/records/order_records.h"

namespace tillora {
namespace {

Answer credit_get_customer_orders(CommandContext& context, const Arguments& args) {
    static const std::string sql = db::credit_statement(
        "SELECT o.*, c.name as customer_name FROM orders o LEFT JOIN customers c ON o.customer_id "
        "= "
        "c.id WHERE o.customer_id = ?1 AND ({credit}) ORDER BY o.created_at DESC",
        db::OrdersAlias::o);
    auto connection = context.pool().acquire();
    return Answer::from_text(
        db::list_text(*connection, sql, {args.integer("customerId")}, db::customer_order_from_row));
}

Answer credit_get_customer_balance(CommandContext& context, const Arguments& args) {
    static const std::string sql = db::credit_statement(
        "SELECT ROUND(COALESCE(SUM({owed}), 0.0), 2) as total_credit, COUNT(*) as credit_count FROM "
        "orders "
        "WHERE customer_id = ?1 AND {credit}",
        db::OrdersAlias::none);
    return db::credit_balance_to_json(
        db::credit_balance_from_row(context.pool(), sql, {args.integer("customerId")}));
}

Answer credit_get_total_balance(CommandContext& context, const Arguments&) {
    return db::credit_total_balance(context.pool());
}

// The condition sits in the join, so every customer forms a group; inactive customers are listed.
Answer credit_get_all_customers_with_credit(CommandContext& context, const Arguments&) {
    static const std::string sql = db::credit_statement(
        "SELECT c.id, c.name, c.phone, c.address, c.status, ROUND(COALESCE(SUM({owed}), 0.0), 2) as "
        "credit_balance, "
        "COUNT(o.id) as credit_orders_count, MAX(o.created_at) as last_credit_date FROM customers "
        "c "
        "LEFT JOIN orders o ON c.id = o.customer_id AND ({credit}) GROUP BY c.id HAVING "
        "credit_balance > 0 ORDER BY credit_balance DESC",
        db::OrdersAlias::o);
    auto connection = context.pool().acquire();
    return Answer::from_text(
        db::list_text(*connection, sql, {}, db::customer_with_credit_from_row));
}

Answer credit_get_summary(CommandContext& context, const Arguments&) {
    return db::credit_summary(context.pool());
}

Answer credit_get_all_orders(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return Answer::from_text(
        db::list_text(*connection, db::credit_orders_sql(), {}, db::order_from_row));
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
