/*
 * Lists stock levels and books hand adjustments. The reads hand their SQL or a shared reader's
 * result straight to the answer. An adjustment looks up the product's cost, records a production
 * entry and then moves the stock, all on one connection in one transaction.
 */
#include "services/lan_server/routes/stock_routes.h"

#include <algorithm>
#include <cmath>

#include "db/query.h"
#include "db/reads/item_reads.h"
#include "db/reads/stock_figures_reads.h"
#include "db/records/json_keys.h"
#include "db/writes/production_writes.h"
#include "db/writes/stock_writes.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "util/cents.h"
#include "util/local_date.h"

namespace tillora {

LanAnswer stock_get_route(const LanRequest& request) {
    return rows_answer(request, db::stock_levels_sql());
}

LanAnswer stock_low_route(const LanRequest& request) {
    return rows_answer(request, db::low_item_quantities_sql());
}

LanAnswer stock_low_head_route(const LanRequest& request) {
    auto connection = request.state.pool->acquire();
    // A negative limit is raised to 0 before it reaches the reader: -3 asks for 0 products, 5
    // stays 5.
    return json_answer(
        db::read_low_stock_head(*connection, std::max<std::int64_t>(path_id(request), 0)));
}

LanAnswer stock_figures_route(const LanRequest& request) {
    return json_answer(db::read_stock_figures(*request.state.pool->acquire()));
}

LanAnswer stock_item_route(const LanRequest& request) {
    return row_answer(request, db::item_quantity_by_id_sql(), {path_id(request)});
}

LanAnswer stock_adjust_route(const LanRequest& request) {
    const std::int64_t item_id = path_id(request);
    // Rounded once, up front, so the production entry and the stock move use the same quantity.
    const double quantity = round_quantity(db::get_number(request.body, "quantity").value_or(0.0));
    const std::string notes = db::get_text(request.body, "notes").value_or("Stock adjustment");
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    const std::optional<double> cost = db::read_item_cost(*connection, item_id);
    // Nothing has been written at this point, so returning without a commit loses nothing.
    if (!cost) return success_answer();
    db::insert_production(*connection, {item_id, local_date_today(), quantity,
                                        round_to_cents(std::fabs(quantity) * *cost), notes});
    // Comes before the change so that a product without a stock row has one to change.
    db::ensure_stock_row(*connection, item_id);
    db::change_stock(*connection, item_id, quantity);
    transaction.commit();
    return success_answer();
}

}  // namespace tillora
