/*
 * Answers reads about customers and their credit, each from a statement or read of the db layer.
 * The lists go through rows_answer, with the path's id bound where one customer is meant; the
 * balance and the order count build their own JSON objects. Nothing here writes.
 */
#include "services/lan_server/routes/customer_credit_routes.h"

#include "db/reads/credit_reads.h"
#include "db/reads/customer_reads.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {

LanAnswer customers_with_stats_route(const LanRequest& request) {
    return rows_answer(request, db::customers_with_stats_sql());
}

LanAnswer customers_with_credit_route(const LanRequest& request) {
    return rows_answer(request, db::customers_with_credit_sql());
}

LanAnswer customer_credit_balance_route(const LanRequest& request) {
    return json_answer(db::customer_credit_balance(*request.state.pool, path_id(request)));
}

LanAnswer customer_credit_orders_route(const LanRequest& request) {
    return rows_answer(request, db::customer_credit_orders_sql(), {path_id(request)});
}

LanAnswer customer_order_count_route(const LanRequest& request) {
    const auto count = query_integer(request, db::customer_order_count_sql(), {path_id(request)});
    // An empty result of query_integer becomes 0, so the key always holds a number.
    return json_answer(json{{"count", count.value_or(0)}});
}

}  // namespace tillora
