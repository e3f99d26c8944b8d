/*
 * Passes sale entry writes to the sale entry service, with the request body handed on unread, so
 * every check of its fields is left to the service. answer_refusals wraps each service call and
 * turns its refusals into answers.
 */
#include "services/lan_server/routes/sale_routes.h"

#include "services/lan_server/route_input.h"
#include "services/lan_server/service_refusals.h"
#include "services/sales/sale_entry_service.h"

namespace tillora {

LanAnswer sales_post_route(const LanRequest& request) {
    return answer_refusals([&] {
        const SaleEntry entry = create_sale_entry(*request.state.pool->acquire(), request.body);
        return json_answer(json{{"id", entry.id}});
    });
}

LanAnswer sale_put_route(const LanRequest& request) {
    // Read outside answer_refusals, so a failure over the path's id is not turned into a 400 by
    // that wrapper.
    const std::int64_t id = path_id(request);
    return answer_refusals([&] {
        update_sale_entry(*request.state.pool->acquire(), id, request.body);
        return success_answer();
    });
}

LanAnswer sale_delete_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    return answer_refusals([&] {
        delete_sale_entry(*request.state.pool->acquire(), id);
        return success_answer();
    });
}

}  // namespace tillora
