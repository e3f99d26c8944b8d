/*
 * Lists, looks up and changes products for client terminals. The plain reads hand a statement to
 * the row helpers, while the window and the counts use the catalogue's own reads. Creation and
 * change both parse the body into an ItemInput, each with its own fallbacks, and pass
 * require_item_prices before they write. Only the creation reads the stored row back for its
 * answer.
 */
#include "services/lan_server/routes/item_routes.h"

#include "db/query.h"
#include "db/reads/item_reads.h"
#include "db/reads/item_window_reads.h"
#include "db/records/json_keys.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/item_writes.h"
#include "services/catalogue/item_prices.h"
#include "services/catalogue/item_window.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/lan_server/service_refusals.h"

namespace tillora {

LanAnswer items_get_route(const LanRequest& request) {
    return rows_answer(request, db::items_sql());
}

LanAnswer items_active_route(const LanRequest& request) {
    return rows_answer(request, db::active_items_sql());
}

LanAnswer items_window_route(const LanRequest& request) {
    // A missing key and an empty one look the same to the window: both become the empty text.
    const auto text = [&](std::string_view key) { return query_value(request, key).value_or(""); };
    const ItemWindowRequest window{text("search"),
                                   text("category"),
                                   text("status"),
                                   text("stock_level"),
                                   text("sort"),
                                   text("direction"),
                                   query_integer_value(request, "offset"),
                                   query_integer_value(request, "limit")};
    // The window is read inside the lambda, so that its refusals reach answer_refusals.
    return answer_refusals(
        [&] { return json_answer(item_window(*request.state.pool->acquire(), window)); });
}

LanAnswer items_counts_route(const LanRequest& request) {
    return json_answer(db::read_catalogue_counts(*request.state.pool->acquire()));
}

LanAnswer item_get_route(const LanRequest& request) {
    return row_answer(request, db::item_by_id_sql(), {path_id(request)});
}

LanAnswer item_by_barcode_route(const LanRequest& request) {
    // The captured text is bound whole, so this finds an exact barcode, unlike the pattern search
    // below.
    return row_answer(request, db::active_item_by_barcode_sql(), {request.captures.at(0)});
}

LanAnswer items_search_barcode_route(const LanRequest& request) {
    // A capture of "123" becomes "%123%", which also finds the barcode "991234".
    return rows_answer(request, db::active_items_by_barcode_like_sql(),
                       {"%" + request.captures.at(0) + "%"});
}

LanAnswer items_by_date_route(const LanRequest& request) {
    return rows_answer(request, db::items_created_on_sql(), {request.captures.at(0)});
}

LanAnswer items_post_route(const LanRequest& request) {
    db::ItemInput item = db::item_input_from_json(request.body, db::ItemFallbacks::creation);
    // Only an absent category is replaced; an empty text counts as present and stays. The change
    // route has no such step.
    if (!item.category) item.category = "General";
    auto connection = request.state.pool->acquire();
    // Prices are checked before the transaction opens, so a refused price leaves nothing to roll
    // back.
    require_item_prices(item);
    // The product and its stock row must appear together; a failure before the commit leaves
    // neither.
    db::Transaction transaction(*connection);
    const std::int64_t id = db::insert_item(*connection, item);
    transaction.commit();
    // Reads the row back by its new id on the same connection, so the answer shows what the table
    // holds, with the defaults filled in, and not the sent body.
    return json_answer(query_row(*connection, db::item_by_id_sql(), {id}));
}

LanAnswer item_put_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const db::ItemInput item = db::item_input_from_json(request.body, db::ItemFallbacks::update);
    // The same price bound as at creation, so a change cannot store what a creation would refuse.
    require_item_prices(item);
    db::update_item(*request.state.pool->acquire(), id, item);
    return success_answer();
}

LanAnswer item_toggle_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    db::toggle_item_status(*request.state.pool->acquire(), id);
    return success_answer();
}

}  // namespace tillora
