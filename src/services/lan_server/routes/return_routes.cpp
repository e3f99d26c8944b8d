/*
 * Turns a posted return into the input of the return service, which either stores it or only works
 * out its refund. Both routes read the body through return_of, so a preview and a creation see the
 * same input for the same body. The reading runs inside answer_refusals, ahead of acquiring a
 * connection, so a body refused here uses none.
 */
#include "services/lan_server/routes/return_routes.h"

#include "db/records/json_keys.h"
#include "services/lan_server/service_refusals.h"
#include "services/sales/return_service.h"

namespace tillora {
namespace {

// The return as the sales-history page sends it; each key of another type takes its default.
db::CreateReturnInput return_of(const json& body) {
    // Only absence is refused here: an `order_id` of 0 passes this test and goes on to the
    // service.
    const std::optional<std::int64_t> order_id = db::get_integer(body, "order_id");
    if (!order_id) throw LanRefusal(error_response(400, "order_id required"));
    const json* items = db::get_array(body, "items");
    if (!items || items->empty()) throw LanRefusal(error_response(400, "items required"));
    // `notes` stays optional and keeps absence apart from an empty text, while the type and reason
    // always hold a text.
    db::CreateReturnInput input{*order_id,
                                db::get_text(body, "return_type").value_or("full"),
                                db::get_text(body, "reason").value_or(""),
                                db::get_text(body, "notes"),
                                {}};
    for (const json& line : *items) {
        // A line is never dropped: one without `item_id` or `quantity` still goes in with 0,
        // leaving the service to judge it.
        input.items.push_back({db::get_integer(line, "item_id").value_or(0),
                               db::get_text(line, "item_name").value_or(""),
                               db::get_number(line, "quantity").value_or(0.0),
                               db::get_number(line, "unit_price").value_or(0.0)});
    }
    return input;
}

}  // namespace

LanAnswer returns_post_route(const LanRequest& request) {
    return answer_refusals([&] {
        const db::CreateReturnInput input = return_of(request.body);
        // The acquired connection is a temporary that lives to the end of this statement, so it is
        // held for the whole service call and released before the answer is built.
        const CreatedReturn created = create_return(*request.state.pool->acquire(), input);
        return json_answer(json{{"id", created.id},
                                {"order_id", input.order_id},
                                {"total_amount", created.total_amount}});
    });
}

LanAnswer returns_preview_route(const LanRequest& request) {
    return answer_refusals([&] {
        const db::CreateReturnInput input = return_of(request.body);
        const RefundFigures refund = preview_return(*request.state.pool->acquire(), input);
        return json_answer(refund_preview_json(input, refund));
    });
}

}  // namespace tillora
