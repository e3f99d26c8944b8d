/*
 * Answers return reads by passing fixed SQL and the path's id to the shared row helpers. Only the
 * single return needs two statements, so it takes its own connection and joins the results itself.
 */
#include "services/lan_server/routes/return_read_routes.h"

#include "db/read_transaction.h"
#include "db/reads/return_reads.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {

LanAnswer return_get_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    // Must be open before the first query and last through the second, otherwise a write between
    // them could pair a return with lines of another moment.
    const db::ReadTransaction snapshot(*connection);
    json entry = query_row(*connection, db::return_sql(), {id});
    // Leaves before `items` is set, since assigning a key to a JSON null would turn it into an
    // object and hide that no return was found.
    if (entry.is_null()) return json_answer(entry);
    entry["items"] = query_rows(*connection, db::return_items_sql(), {id});
    return json_answer(entry);
}

LanAnswer returns_of_order_route(const LanRequest& request) {
    return rows_answer(request, db::returns_of_order_sql(), {path_id(request)});
}

LanAnswer returned_items_route(const LanRequest& request) {
    return rows_answer(request, db::returned_item_totals_sql(), {path_id(request)});
}

LanAnswer return_order_status_route(const LanRequest& request) {
    // Both figures from one statement, so that they describe one moment.
    return row_answer(request, db::return_order_status_sql(), {path_id(request)});
}

}  // namespace tillora
