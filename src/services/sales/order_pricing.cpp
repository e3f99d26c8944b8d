/*
 * Works from plain values and keeps no state between calls: the line check and the tax filter
 * prepare the input, and price_order carries it from line values through subtotal, discount and
 * taxes to the total. Each step starts from the rounded result of the one before.
 */
#include "services/sales/order_pricing.h"

#include <fmt/format.h>

#include <algorithm>

#include "util/command_error.h"
#include "util/number_text.h"

namespace tillora {
namespace {

// Not rounded yet: 3 at 9.99 with 10% off is 29.97 - 2.997 = 26.973.
double line_value(const OrderLine& line) {
    const double gross = line.quantity * line.selling_price;
    return gross - line.item_discount * gross / 100;
}

}  // namespace

double clamp_percent(double percent) { return std::clamp(percent, 0.0, 100.0); }

OrderLine checked_order_line(const db::OrderLineInput& input) {
    if (!input.item_id) throw CommandError("Invalid item_id");
    // A negative price would pay the customer: never a sale.
    if (input.selling_price < 0) throw CommandError("Invalid price");
    // Rounded here, so pricing, stock check and storage use one quantity. The cost price stays 0
    // until checked_lines reads the item.
    return {*input.item_id,      round_quantity(input.quantity),
            input.selling_price, clamp_percent(input.item_discount),
            input.custom_price,  input.original_price};
}

std::vector<db::OrderTaxInput> filter_taxes_with_rate(const std::vector<db::OrderTaxInput>& taxes) {
    std::vector<db::OrderTaxInput> kept;
    std::copy_if(taxes.begin(), taxes.end(), std::back_inserter(kept),
                 [](const db::OrderTaxInput& tax) { return tax.rate > 0; });
    return kept;
}

std::vector<std::string> order_tax_lines(const std::vector<TaxAmountLine>& taxes) {
    std::vector<std::string> texts;
    for (const TaxAmountLine& tax : taxes) {
        texts.push_back(
            fmt::format("{} {}%: +{}", tax.name, number_text(tax.rate), number_text(tax.amount)));
    }
    return texts;
}

OrderTotals price_order(const std::vector<OrderLine>& lines, double discount_percent,
                        const std::vector<db::OrderTaxInput>& taxes) {
    OrderTotals totals;
    double sum = 0.0;
    for (const OrderLine& line : lines) {
        // Two lines of 26.973 give 26.97 + 26.97 = 53.94, where rounding only their sum would give
        // 53.95.
        const double value = round_to_cents(line_value(line));
        sum += value;
        totals.line_totals.push_back(value);
    }
    totals.subtotal = round_to_cents(sum);
    totals.discount_amount = round_to_cents(totals.subtotal * discount_percent / 100);
    // Each tax is taken on this base, not on the other taxes: 200.00 less 10% is 180.00, and taxes
    // of 10% and 5% add 18.00 and 9.00, for a total of 207.00.
    const double base = totals.subtotal - totals.discount_amount;
    double tax_sum = 0.0;
    for (const db::OrderTaxInput& tax : taxes) {
        const double rate = clamp_percent(tax.rate);
        const double amount = round_to_cents(base * rate / 100);
        tax_sum += amount;
        totals.taxes.push_back({tax.name, rate, amount});
    }
    totals.tax_amount = round_to_cents(tax_sum);
    totals.total_amount = round_to_cents(totals.tax_amount + base);
    return totals;
}

}  // namespace tillora
