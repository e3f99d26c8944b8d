#include "services/lan_server/routes/customer_credit_routes.h"

#include "db/credit_reads.h"
#include "db/query.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {

LanAnswer customers_with_stats_route(const LanRequest& request) {
    static const std::string sql = db::credit_statement(
        "SELECT c.*, COALESCE(oc.cnt, 0) as order_count, COALESCE(cb.balance, 0) as "
        "credit_balance FROM customers c LEFT JOIN (SELECT customer_id, COUNT(*) as cnt FROM "
        "orders GROUP BY customer_id) oc ON c.id = oc.customer_id LEFT JOIN (SELECT customer_id, "
        "ROUND(SUM({owed}), 2) as balance FROM orders WHERE {credit} GROUP BY customer_id) cb ON c.id = "
        "cb.customer_id ORDER BY c.name",
        db::OrdersAlias::none);
    return rows_answer(request, sql);
}

LanAnswer customers_with_credit_route(const LanRequest& request) {
    static const std::string sql = db::credit_statement(
        "SELECT c.*, COALESCE(cb.balance, 0) as credit_balance, COALESCE(cb.order_count, 0) as "
        "credit_orders_count, cb.last_date as last_credit_date FROM customers c INNER JOIN "
        "(SELECT customer_id, ROUND(SUM({owed}), 2) as balance, COUNT(*) as order_count, "
        "MAX(created_at) as last_date FROM orders WHERE {credit} GROUP BY customer_id HAVING "
        "balance > 0) cb ON c.id = cb.customer_id ORDER BY cb.balance DESC",
        db::OrdersAlias::none);
    return rows_answer(request, sql);
}

LanAnswer customer_credit_balance_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    struct Balance {
        double total_credit = 0.0;
        std::int64_t credit_count = 0;
    };
    static const std::string sql = db::credit_statement(
        "SELECT ROUND(COALESCE(SUM({owed}), 0), 2) as total_credit, COUNT(*) as credit_count FROM "
        "orders WHERE customer_id = ?1 AND {credit}",
        db::OrdersAlias::none);
    const Balance balance = db::fetch_one(
        *connection, sql, {id}, [](const db::Row& row) {
            Balance read;
            if (row.storage_class(0) == SQLITE_FLOAT) read.total_credit = row.real_value(0);
            if (row.storage_class(1) == SQLITE_INTEGER) read.credit_count = row.integer_value(1);
            return read;
        });
    return json_answer(
        json{{"credit_count", balance.credit_count}, {"total_credit", balance.total_credit}});
}

LanAnswer customer_credit_orders_route(const LanRequest& request) {
    static const std::string sql = db::credit_statement(
        "SELECT o.*, c.name as customer_name FROM orders o LEFT JOIN customers c ON "
        "o.customer_id = c.id WHERE o.customer_id = ?1 AND {credit} ORDER BY o.created_at DESC",
        db::OrdersAlias::o);
    return rows_answer(request, sql, {path_id(request)});
}

LanAnswer customer_order_count_route(const LanRequest& request) {
    const auto count = query_integer(request, "SELECT COUNT(*) FROM orders WHERE customer_id = ?1",
                                     {path_id(request)});
    return json_answer(json{{"count", count.value_or(0)}});
}

}  // namespace tillora
