/*
 * Takes a cart through a fixed sequence: date and payment method, the key lookup, the line checks,
 * the pricing, the check of the whole order against its cost, and only then the writes, closed by
 * one commit. A key already filed leaves this path early through stored_order, which rebuilds the
 * answer from the stored rows, while a new order is answered from the values just computed. Prices
 * are held against cost twice, since a discount on the whole order is not known to the check of a
 * single line.
 */
#include "services/sales/order_service.h"

#include <fmt/format.h>

#include <map>

#include "db/item_stock.h"
#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/reads/order_reads.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "db/writes/stock_writes.h"
#include "services/sales/cash_book_texts.h"
#include "services/sales/sale_checks.h"
#include "services/sales/sale_fingerprint.h"
#include "util/calendar_date.h"
#include "util/command_error.h"
#include "util/number_text.h"

namespace tillora {
namespace {

// "Custom price (Original: {})" and "Item discount: {}%", joined by ", "; nothing without either.
std::optional<std::string> line_notes(const OrderLine& line) {
    std::vector<std::string> pieces;
    // A custom price that comes without its original leaves no note.
    if (line.custom_price && line.original_price) {
        pieces.push_back(
            fmt::format("Custom price (Original: {})", number_text(*line.original_price)));
    }
    if (line.item_discount > 0)
        pieces.push_back(fmt::format("Item discount: {}%", number_text(line.item_discount)));
    if (pieces.empty()) return std::nullopt;
    return pieces.size() == 1 ? pieces[0] : pieces[0] + ", " + pieces[1];
}

// Checks every line against its item (a quantity above 0), its stock (lines of one item together)
// and its cost price; answers the lines and the order's total cost, rounded.
std::pair<std::vector<OrderLine>, double> checked_lines(
    db::Connection& connection, const std::vector<db::OrderLineInput>& items) {
    std::vector<OrderLine> lines;
    std::map<std::int64_t, double> taken;  // item id -> quantity of the earlier lines
    double total_cost = 0.0;
    for (const db::OrderLineInput& input : items) {
        OrderLine line = checked_order_line(input);
        const std::optional<db::ItemStock> item = db::read_item_stock(connection, line.item_id);
        if (!item) throw CommandError(fmt::format("Item not found: {}", line.item_id));
        // Judged after the rounding to 3 places, so 0.0004 has become 0 and is refused. The item
        // is read first because the refusal gives its name.
        if (!is_positive_quantity(line.quantity)) {
            throw CommandError(
                fmt::format("Quantity for {} must be a valid positive number", item->name));
        }
        // Starts at 0 for an item not met before. No stock is lowered until all lines have passed,
        // so the stock read here does not show what earlier lines take: with 5 in stock and two
        // lines of 3, the first passes and the second is refused with 2 available.
        double& earlier = taken[line.item_id];
        if (earlier + line.quantity > item->stock) {
            throw CommandError(fmt::format("Insufficient stock for {}. Available: {}", item->name,
                                           number_text(item->stock - earlier)));
        }
        earlier += line.quantity;
        // An item without a cost price skips both cost checks and adds nothing to the total cost.
        if (item->cost_price > 0) {
            if (line.selling_price < item->cost_price) {
                throw CommandError(fmt::format("Selling price for {} ({}) is below cost price ({})",
                                               item->name, number_text(line.selling_price),
                                               number_text(item->cost_price)));
            }
            // At a price of 10.00 and a cost of 9.00, 10% off gives 9.00 and passes, while 15% off
            // gives 8.50 and is refused.
            const double effective =
                round_to_cents(line.selling_price * (1 - line.item_discount / 100));
            if (line.item_discount > 0 && item->cost_price > effective) {
                throw CommandError(fmt::format(
                    "Item discount on {} brings effective price below cost price", item->name));
            }
            // Summed unrounded and rounded once after the loop, unlike the line values in
            // price_order.
            total_cost += item->cost_price * line.quantity;
        }
        line.cost_price = item->cost_price;
        lines.push_back(line);
    }
    return {std::move(lines), round_to_cents(total_cost)};
}

// The order first stored under a key, with its figures and lines as they were stored.
CreatedOrder stored_order(db::Connection& connection, std::int64_t order_id) {
    const std::optional<db::Order> order = db::read_order(connection, order_id);
    if (!order) throw CommandError(fmt::format("Order not found: {}", order_id));
    // Filled in the field order of CreatedOrder, so a field added there has to be added here and
    // in create_order's answer. Columns that may be absent fall back to cash or 0, and the empty
    // braces are the taxes, filled below.
    CreatedOrder created{order->id,
                         order->date,
                         order->customer_id,
                         order->payment_method.value_or("cash"),
                         order->discount_percent.value_or(0.0),
                         order->subtotal,
                         order->discount_amount.value_or(0.0),
                         order->tax_amount.value_or(0.0),
                         order->total_amount,
                         {},
                         order->item_count,
                         db::read_order_items(connection, order_id)};
    for (const db::OrderTax& tax : db::read_order_taxes(connection, order_id))
        created.taxes.push_back({tax.tax_name, tax.tax_rate, tax.tax_amount});
    return created;
}

// The long text takes its tax lines from the priced totals, so it shows the clamped rates and the
// rounded amounts that were charged.
std::string cash_text(std::int64_t order_id, const std::vector<db::ItemQuantity>& summaries,
                      double discount_percent, const OrderTotals& totals, const OrderRules& rules) {
    if (rules.short_cash_text) return db::order_label(order_id);
    return order_description(order_id, db::item_quantity_texts(summaries), discount_percent,
                             order_tax_lines(totals.taxes));
}

}  // namespace

CreatedOrder create_order(db::Connection& connection, const db::OrderInput& head,
                          const OrderRules& rules) {
    require_calendar_date(head.date);
    require_payment_method(head.payment_method);
    // The clamped figure is both priced with and stored: 120 sent is 100 in the order row.
    const double discount_percent = clamp_percent(head.discount_percent);
    const std::vector<db::OrderTaxInput> taxes = filter_taxes_with_rate(head.taxes);

    // Taken from the order as it was sent, before any clamping or filtering, and before the write
    // transaction opens.
    const std::string fingerprint = sale_fingerprint(head);

    db::Transaction transaction(connection);
    // Looked up inside the write transaction, so that two sends of one key never both pass.
    if (head.order_key) {
        if (const auto filed = db::read_order_key(connection, *head.order_key)) {
            // A key filed before fingerprints were kept cannot vouch for its cart: the till
            // prints its own lines, so it is refused rather than taken for the same sale.
            if (filed->sale_fingerprint != fingerprint) {
                throw CommandError(fmt::format(
                    "This sale was already stored as order #{}; its cart has changed since",
                    filed->order_id));
            }
            // Comes before the stock check on purpose: the first send may have taken the last
            // piece, and its repeat must still be answered. Nothing was written, so there is no
            // commit.
            return stored_order(connection, filed->order_id);
        }
    }
    const auto [lines, total_cost] = checked_lines(connection, head.items);
    const OrderTotals totals = price_order(lines, discount_percent, taxes);
    // Catches what the line checks cannot: a line sold at 10.00 with a cost of 9.00 passes, but
    // 20% off the order leaves 8.00 when no tax is added. A total cost of 0 skips the check.
    if (total_cost > 0 && totals.total_amount < total_cost) {
        throw CommandError(
            fmt::format("Order total ({}) falls below total cost ({}) after applying discounts",
                        number_text(totals.total_amount), number_text(total_cost)));
    }

    const auto item_count = static_cast<std::int64_t>(lines.size());
    // Goes in first, as the key, tax and sale rows all carry the id it answers.
    const std::int64_t order_id =
        db::insert_order(connection, {head.date, head.customer_id, head.payment_method,
                                      totals.subtotal, totals.total_amount, item_count, head.notes,
                                      discount_percent, totals.discount_amount, totals.tax_amount});
    if (head.order_key) db::insert_order_key(connection, *head.order_key, order_id, fingerprint);
    for (const TaxAmountLine& tax : totals.taxes)
        db::insert_order_tax(connection, order_id, tax.name, tax.rate, tax.amount);
    std::vector<db::ItemQuantity> summaries;
    // Runs by index because line_totals is parallel to the lines: price_order adds one value per
    // line, in the same order.
    for (size_t i = 0; i < lines.size(); ++i) {
        const OrderLine& line = lines[i];
        db::insert_sale(connection,
                        {line.item_id, head.date, line.quantity, line.selling_price,
                         totals.line_totals[i], head.payment_method, line_notes(line),
                         head.customer_id, order_id, line.item_discount, line.cost_price});
        // Lowered once per line, so an item on two lines loses the sum that checked_lines held
        // against its stock.
        db::lower_stock_row(connection, line.item_id, line.quantity);
        if (auto name = db::read_item_name(connection, line.item_id))
            summaries.push_back({*name, line.quantity});
    }
    // A credit order books nothing here; its money reaches the cash book with each later payment.
    if (is_paid_method(head.payment_method)) {
        db::insert_cash_flow(connection, head.date, "IN", db::k_sales_category, totals.total_amount,
                             cash_text(order_id, summaries, discount_percent, totals, rules),
                             head.payment_method);
    }
    transaction.commit();
    return {order_id,
            head.date,
            head.customer_id,
            head.payment_method,
            discount_percent,
            totals.subtotal,
            totals.discount_amount,
            totals.tax_amount,
            totals.total_amount,
            totals.taxes,
            item_count,
            std::nullopt};
}

}  // namespace tillora
