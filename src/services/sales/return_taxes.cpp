/*
 * Works a refund in up to two passes over one RefundFigures: work_refund rounds each line's goods,
 * sums them and taxes the sum, and take_the_rest can then overwrite those figures in place to
 * close the order to the cent. Neither checks its input; that is left to the caller.
 */
#include "services/sales/return_taxes.h"

#include <fmt/format.h>

#include "util/cents.h"
#include "util/number_text.h"

namespace tillora {

double paid_unit_price(double line_total, double quantity, double discount_percent) {
    // Needs a quantity other than 0. A line total of 90 for 2 units under a 10% order discount
    // gives 40.5, and the result is left unrounded.
    return line_total / quantity * (1 - discount_percent / 100);
}

std::vector<ReturnTaxLine> compute_return_taxes(double goods,
                                                const std::vector<db::OrderTaxLine>& order_taxes) {
    std::vector<ReturnTaxLine> lines;
    for (const db::OrderTaxLine& tax : order_taxes)
        lines.push_back({tax.tax_name, tax.tax_rate, round_to_cents(goods * tax.tax_rate / 100)});
    return lines;
}

double refund_total(double goods, const std::vector<ReturnTaxLine>& taxes) {
    double tax_sum = 0.0;
    for (const ReturnTaxLine& tax : taxes) tax_sum += tax.tax_amount;
    return round_to_cents(tax_sum + goods);
}

RefundFigures work_refund(const std::vector<double>& line_values,
                          const std::vector<db::OrderTaxLine>& order_taxes) {
    RefundFigures refund;
    double goods = 0.0;
    for (double value : line_values) {
        // Rounded before it is added, so the goods equal the sum of the stored lines.
        refund.line_goods.push_back(round_to_cents(value));
        goods += refund.line_goods.back();
    }
    refund.goods = round_to_cents(goods);
    refund.taxes = compute_return_taxes(refund.goods, order_taxes);
    refund.total_amount = refund_total(refund.goods, refund.taxes);
    return refund;
}

void take_the_rest(RefundFigures& refund, const std::vector<db::OrderTaxLine>& order_taxes,
                   double goods_before, double goods_left, double total_left) {
    double& last = refund.line_goods.back();
    // Reads the old refund.goods, so it must run before that is overwritten: three lines of 3.33
    // with 10.00 left turn the last into 3.34.
    last = round_to_cents(last + (goods_left - refund.goods));
    refund.goods = round_to_cents(goods_left);
    refund.total_amount = round_to_cents(total_left);
    double tax_left = round_to_cents(refund.total_amount - refund.goods);
    for (size_t i = 0; i < refund.taxes.size(); ++i) {
        double& amount = refund.taxes[i].tax_amount;
        if (i + 1 == refund.taxes.size()) {
            amount = tax_left;
            break;
        }
        const double refunded = round_to_cents(goods_before * order_taxes[i].tax_rate / 100);
        // An order tax of 5.00 at 5%, with 40.00 of goods returned before, has 2.00 refunded
        // already, so 3.00 goes back now.
        amount = round_to_cents(order_taxes[i].tax_amount - refunded);
        tax_left = round_to_cents(tax_left - amount);
    }
}

std::vector<std::string> return_tax_lines(const std::vector<ReturnTaxLine>& taxes) {
    std::vector<std::string> labels;
    for (const ReturnTaxLine& tax : taxes)
        labels.push_back(fmt::format("{} {}%", tax.tax_name, number_text(tax.tax_rate)));
    return labels;
}

}  // namespace tillora
