#include "services/lan_server/routes/item_routes.h"

#include <string>

#include "db/query.h"
#include "db/records/json_keys.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/item_writes.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {
namespace {

// Every product answer: the items row and its stock under `stock`, 0 without a stock row.
constexpr std::string_view k_items =
    "SELECT i.*, COALESCE(s.current_quantity, 0) as stock FROM items i LEFT JOIN stock s ON i.id "
    "= s.item_id";

std::string items_where(std::string_view rest) {
    return std::string(k_items) + " " + std::string(rest);
}

}  // namespace

LanAnswer items_get_route(const LanRequest& request) {
    static const std::string sql = items_where("ORDER BY i.category, i.name");
    return rows_answer(request, sql);
}

LanAnswer items_active_route(const LanRequest& request) {
    static const std::string sql =
        items_where("WHERE i.status = 'active' ORDER BY i.category, i.name");
    return rows_answer(request, sql);
}

LanAnswer item_get_route(const LanRequest& request) {
    static const std::string sql = items_where("WHERE i.id = ?1");
    return json_answer(query_row(request, sql, {path_id(request)}));
}

LanAnswer item_by_barcode_route(const LanRequest& request) {
    static const std::string sql = items_where("WHERE i.barcode = ?1 AND i.status = 'active'");
    return json_answer(query_row(request, sql, {request.captures.at(0)}));
}

LanAnswer items_search_barcode_route(const LanRequest& request) {
    static const std::string sql =
        items_where("WHERE i.barcode LIKE ?1 AND i.status = 'active' ORDER BY i.name LIMIT 10");
    return rows_answer(request, sql, {"%" + request.captures.at(0) + "%"});
}

LanAnswer items_by_date_route(const LanRequest& request) {
    static const std::string sql = items_where("WHERE DATE(i.created_at) = ?1");
    return rows_answer(request, sql, {request.captures.at(0)});
}

LanAnswer items_post_route(const LanRequest& request) {
    db::ItemInput item = db::item_input_from_json(request.body, db::ItemFallbacks::creation);
    if (!item.category) item.category = "General";
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    const std::int64_t id = db::insert_item(*connection, item);
    transaction.commit();
    static const std::string sql = items_where("WHERE i.id = ?1");
    return json_answer(query_row(*connection, sql, {id}));
}

LanAnswer item_put_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const db::ItemInput item = db::item_input_from_json(request.body, db::ItemFallbacks::update);
    db::update_item(*request.state.pool->acquire(), id, item);
    return success_answer();
}

LanAnswer item_toggle_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    db::toggle_item_status(*request.state.pool->acquire(), id);
    return success_answer();
}

}  // namespace tillora
