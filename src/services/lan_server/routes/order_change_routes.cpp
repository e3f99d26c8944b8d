/*
 * Deletes a stored order or changes its payment method, each inside one transaction on one
 * connection. The deletion first gives the order's quantities back to stock.
 */
#include "services/lan_server/routes/order_change_routes.h"

#include "db/query.h"
#include "db/reads/order_reads.h"
#include "db/records/json_keys.h"
#include "db/writes/order_writes.h"
#include "db/writes/stock_writes.h"
#include "services/lan_server/route_input.h"

namespace tillora {

LanAnswer order_delete_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    // The lines must be read before the order is deleted, as they say what to give back: a line of
    // 3 raises its product's stock by 3. If the deletion below fails, the commit is never reached
    // and these raises are undone.
    for (const db::OrderItem& line : db::read_order_items(*connection, id))
        db::raise_stock_row(*connection, line.item_id, line.quantity);
    db::delete_order(*connection, id);
    transaction.commit();
    return success_answer();
}

LanAnswer order_payment_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    std::optional<std::string> method = db::get_text(request.body, "paymentMethod");
    // The second key counts only when the first holds no text.
    if (!method) method = db::get_text(request.body, "payment_method");
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    db::set_order_payment_method(*connection, id, method.value_or("cash"));
    transaction.commit();
    return success_answer();
}

}  // namespace tillora
