#include "services/lan_server/routes/order_routes.h"

#include "db/records/json_keys.h"
#include "services/lan_server/service_refusals.h"
#include "services/sales/order_service.h"

namespace tillora {
namespace {

// The first of the two keys that holds a number; 0 for neither.
double number_or_alias(const json& line, std::string_view key, std::string_view alias) {
    if (auto number = db::get_number(line, key)) return *number;
    return db::get_number(line, alias).value_or(0.0);
}

// The order as the terminal reads it, with the figures of each line also read under the short
// names that other client programs send.
db::OrderInput order_of(const json& body) {
    const json* items = db::get_array(body, "items");
    if (!items || items->empty()) throw LanRefusal(error_response(400, "items required"));
    db::OrderInput order = db::order_input_from_json(body);
    for (size_t i = 0; i < items->size(); ++i) {
        const json& line = (*items)[i];
        order.items[i].quantity = number_or_alias(line, "quantity", "qty");
        order.items[i].selling_price = number_or_alias(line, "selling_price", "price");
        order.items[i].item_discount = number_or_alias(line, "itemDiscount", "item_discount");
    }
    return order;
}

}  // namespace

LanAnswer orders_post_route(const LanRequest& request) {
    return answer_refusals([&] {
        const db::OrderInput order = order_of(request.body);
        const CreatedOrder created = create_order(*request.state.pool->acquire(), order,
                                                  OrderRules{.short_cash_text = true});
        return json_answer(json{{"discount_amount", created.discount_amount},
                                {"id", created.id},
                                {"subtotal", created.subtotal},
                                {"tax_amount", created.tax_amount},
                                {"total_amount", created.total_amount}});
    });
}

}  // namespace tillora
