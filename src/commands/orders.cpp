// Order creation: a cart becomes an order with its tax lines, one sale row per line, the stock
// taken off and, for money taken at once, its cash-book row. The checks and the writes share one
// write transaction, so another till's order cannot slip in between the stock check and the
// decrease, and a failure anywhere leaves nothing of the order behind.

#include <fmt/format.h>

#include <map>

#include "commands/families.h"
#include "db/cash_book_links.h"
#include "db/item_stock.h"
#include "db/query.h"
#include "db/records/order_records.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "db/writes/stock_writes.h"
#include "services/order_pricing.h"
#include "util/calendar_date.h"
#include "util/command_error.h"
#include "util/number_text.h"

namespace tillora {
namespace {

// "Custom price (Original: {})" and "Item discount: {}%", joined by ", "; nothing without either.
std::optional<std::string> line_notes(const OrderLine& line) {
    std::vector<std::string> pieces;
    if (line.custom_price && line.original_price) {
        pieces.push_back(
            fmt::format("Custom price (Original: {})", number_text(*line.original_price)));
    }
    if (line.item_discount > 0)
        pieces.push_back(fmt::format("Item discount: {}%", number_text(line.item_discount)));
    if (pieces.empty()) return std::nullopt;
    return pieces.size() == 1 ? pieces[0] : pieces[0] + ", " + pieces[1];
}

// Checks every line against its item, its stock (lines of one item together) and its cost price;
// answers the lines and the order's total cost, rounded.
std::pair<std::vector<OrderLine>, double> checked_lines(
    db::Connection& connection, const std::vector<db::OrderLineInput>& items) {
    std::vector<OrderLine> lines;
    std::map<std::int64_t, double> taken;  // item id -> quantity of the earlier lines
    double total_cost = 0.0;
    for (const db::OrderLineInput& input : items) {
        const OrderLine line = checked_order_line(input);
        const std::optional<db::ItemStock> item = db::read_item_stock(connection, line.item_id);
        if (!item) throw CommandError(fmt::format("Item not found: {}", line.item_id));
        double& earlier = taken[line.item_id];
        if (earlier + line.quantity > item->stock) {
            throw CommandError(fmt::format("Insufficient stock for {}. Available: {}", item->name,
                                           number_text(item->stock - earlier)));
        }
        earlier += line.quantity;
        if (item->cost_price > 0) {
            if (line.selling_price < item->cost_price) {
                throw CommandError(fmt::format("Selling price for {} ({}) is below cost price ({})",
                                               item->name, number_text(line.selling_price),
                                               number_text(item->cost_price)));
            }
            const double effective =
                round_to_cents(line.selling_price * (1 - line.item_discount / 100));
            if (line.item_discount > 0 && item->cost_price > effective) {
                throw CommandError(fmt::format(
                    "Item discount on {} brings effective price below cost price", item->name));
            }
            total_cost += item->cost_price * line.quantity;
        }
        lines.push_back(line);
    }
    return {std::move(lines), round_to_cents(total_cost)};
}

json tax_lines_json(const std::vector<TaxAmountLine>& taxes) {
    json list = json::array();
    for (const TaxAmountLine& tax : taxes)
        list.push_back({{"name", tax.name}, {"rate", tax.rate}, {"amount", tax.amount}});
    return list;
}

Answer orders_create(CommandContext& context, const Arguments& args) {
    const json& input = args.value("orderData");
    const db::OrderInput head = db::order_input_from_json(input);
    require_calendar_date(head.date);
    const double discount_percent = clamp_percent(head.discount_percent);
    const std::vector<db::OrderTaxInput> taxes = filter_taxes_with_rate(head.taxes);

    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const auto [lines, total_cost] = checked_lines(*connection, head.items);
    const OrderTotals totals = price_order(lines, discount_percent, taxes);
    if (total_cost > 0 && totals.total_amount < total_cost) {
        throw CommandError(
            fmt::format("Order total ({}) falls below total cost ({}) after applying discounts",
                        number_text(totals.total_amount), number_text(total_cost)));
    }

    const std::int64_t order_id = db::insert_order(
        *connection, {head.date, head.customer_id, head.payment_method, totals.subtotal,
                      totals.total_amount, static_cast<std::int64_t>(lines.size()), head.notes,
                      discount_percent, totals.discount_amount, totals.tax_amount});
    for (const TaxAmountLine& tax : totals.taxes)
        db::insert_order_tax(*connection, order_id, tax.name, tax.rate, tax.amount);
    std::vector<db::ItemQuantity> summaries;
    for (size_t i = 0; i < lines.size(); ++i) {
        const OrderLine& line = lines[i];
        db::insert_sale(*connection, {line.item_id, head.date, line.quantity, line.selling_price,
                                      totals.line_totals[i], head.payment_method, line_notes(line),
                                      head.customer_id, order_id, line.item_discount});
        db::lower_stock_row(*connection, line.item_id, line.quantity);
        if (auto name = db::read_item_name(*connection, line.item_id))
            summaries.push_back({*name, line.quantity});
    }
    if (db::is_paid_method(head.payment_method)) {
        db::insert_cash_flow(
            *connection, head.date, "IN", db::k_sales_category, totals.total_amount,
            db::order_description(order_id, db::item_quantity_texts(summaries), discount_percent,
                                  order_tax_lines(totals.taxes)));
    }
    transaction.commit();

    return json{{"id", order_id},
                {"date", head.date},
                {"customer_id", head.customer_id ? json(*head.customer_id) : json(nullptr)},
                {"payment_method", head.payment_method},
                {"subtotal", totals.subtotal},
                {"discount_percent", discount_percent},
                {"discount_amount", totals.discount_amount},
                {"tax_amount", totals.tax_amount},
                {"taxes", tax_lines_json(totals.taxes)},
                {"total_amount", totals.total_amount},
                {"item_count", lines.size()},
                {"items", input["items"]}};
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
