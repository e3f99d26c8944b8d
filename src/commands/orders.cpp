// Order creation: the cart of `orderData` becomes an order through the order service, which the
// LAN route shares; the answer gives the stored figures and echoes the cart's lines. An order
// answered again under its key gives the lines it was stored with instead.

#include "commands/families.h"
#include "services/sales/order_service.h"

namespace tillora {
namespace {

json tax_lines_json(const std::vector<TaxAmountLine>& taxes) {
    json list = json::array();
    for (const TaxAmountLine& tax : taxes)
        list.push_back({{"name", tax.name}, {"rate", tax.rate}, {"amount", tax.amount}});
    return list;
}

json lines_json(const CreatedOrder& order, const json& input) {
    return order.stored_lines ? db::records_to_json(*order.stored_lines) : input["items"];
}

Answer orders_create(CommandContext& context, const Arguments& args) {
    const json& input = args.value("orderData");
    auto connection = context.pool().acquire();
    const CreatedOrder order = create_order(*connection, db::order_input_from_json(input));
    return json{{"id", order.id},
                {"date", order.date},
                {"customer_id", order.customer_id ? json(*order.customer_id) : json(nullptr)},
                {"payment_method", order.payment_method},
                {"subtotal", order.subtotal},
                {"discount_percent", order.discount_percent},
                {"discount_amount", order.discount_amount},
                {"tax_amount", order.tax_amount},
                {"taxes", tax_lines_json(order.taxes)},
                {"total_amount", order.total_amount},
                {"item_count", order.item_count},
                {"items", lines_json(order, input)}};
}

}  // namespace

const CommandFamily& orders_family() {
    using route::M;
    static const CommandFamily family = {
        {"orders_create",
         {arg::any("orderData")},
         orders_create,
         route::send_arg(M::post, "/api/orders", "orderData")},
    };
    return family;
}

}  // namespace tillora
