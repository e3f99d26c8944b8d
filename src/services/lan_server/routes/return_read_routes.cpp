#include "services/lan_server/routes/return_read_routes.h"

#include "db/read_transaction.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {

LanAnswer return_get_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    const db::ReadTransaction snapshot(*connection);
    json entry = query_row(*connection, "SELECT * FROM returns WHERE id = ?1", {id});
    if (entry.is_null()) return json_answer(entry);
    entry["items"] = query_rows(
        *connection, "SELECT * FROM return_items WHERE return_id = ?1 ORDER BY id", {id});
    return json_answer(entry);
}

LanAnswer returns_of_order_route(const LanRequest& request) {
    return rows_answer(
        request, "SELECT * FROM returns WHERE order_id = ?1 ORDER BY created_at DESC, id DESC",
        {path_id(request)});
}

LanAnswer returned_items_route(const LanRequest& request) {
    return rows_answer(request,
                       "SELECT ri.item_id, ri.item_name, CAST(SUM(ri.quantity) AS REAL) as "
                       "returned_quantity, CAST(SUM(ri.total_amount) AS REAL) as returned_amount "
                       "FROM return_items ri JOIN returns r ON ri.return_id = r.id WHERE "
                       "r.order_id = ?1 GROUP BY ri.item_id ORDER BY ri.item_id",
                       {path_id(request)});
}

LanAnswer return_order_status_route(const LanRequest& request) {
    // Both figures from one statement, so that they describe one moment.
    return row_answer(
        request,
        "SELECT CAST(COALESCE((SELECT SUM(total_amount) FROM returns WHERE order_id = ?1), 0) AS "
        "REAL) as returned_amount, CAST(COALESCE((SELECT total_amount FROM orders WHERE id = ?1), "
        "0) AS REAL) as order_total",
        {path_id(request)});
}

}  // namespace tillora
