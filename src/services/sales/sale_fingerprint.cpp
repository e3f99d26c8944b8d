/*
 * Lays an order out as one positional JSON array and hashes its text, so two inputs with the same
 * stored values give the same digest.
 */
#include "services/sales/sale_fingerprint.h"

#include "services/sales/order_pricing.h"
#include "util/sha256_hex.h"

namespace tillora {
namespace {

// Absent notes become null and empty notes stay "", so the two hash differently.
json optional_json(const auto& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

std::string sale_fingerprint(const db::OrderInput& order) {
    json lines = json::array();
    for (const db::OrderLineInput& line : order.items) {
        // The replaced price counts only beside a custom price; otherwise original_price is
        // ignored, whatever it holds.
        const json replaced =
            line.custom_price ? optional_json(line.original_price) : json(nullptr);
        lines.push_back(json::array({optional_json(line.item_id), line.quantity, line.selling_price,
                                     clamp_percent(line.item_discount), replaced}));
    }
    json taxes = json::array();
    for (const db::OrderTaxInput& tax : filter_taxes_with_rate(order.taxes))
        taxes.push_back(json::array({tax.name, clamp_percent(tax.rate)}));
    // Values are told apart by position alone, so moving or adding one changes every fingerprint.
    const json sale = json::array(
        {optional_json(order.customer_id), order.payment_method, optional_json(order.notes),
         clamp_percent(order.discount_percent), std::move(lines), std::move(taxes)});
    // Invalid UTF-8 is replaced; the default handler would throw.
    return sha256_hex(sale.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace tillora
