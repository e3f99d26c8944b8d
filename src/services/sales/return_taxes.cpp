#include "services/sales/return_taxes.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "util/number_text.h"

namespace tillora {
namespace {

constexpr double k_epsilon = std::numeric_limits<double>::epsilon();

}  // namespace

double round_refund_cents(double value) { return std::round((value + k_epsilon) * 100) / 100; }

double paid_unit_price(double line_total, double quantity, double discount_percent) {
    return line_total / quantity * (1 - discount_percent / 100);
}

std::vector<ReturnTaxLine> compute_return_taxes(double gross,
                                                const std::vector<db::OrderTaxLine>& order_taxes) {
    std::vector<ReturnTaxLine> lines;
    for (const db::OrderTaxLine& tax : order_taxes) {
        lines.push_back(
            {tax.tax_name, tax.tax_rate, round_refund_cents(gross * tax.tax_rate / 100)});
    }
    return lines;
}

double refund_total(double gross, const std::vector<ReturnTaxLine>& taxes) {
    double tax_sum = -0.0;
    for (const ReturnTaxLine& tax : taxes) tax_sum += tax.tax_amount;
    return std::round((tax_sum + gross + k_epsilon) * 100) / 100;
}

std::vector<std::string> return_tax_lines(const std::vector<ReturnTaxLine>& taxes) {
    std::vector<std::string> labels;
    for (const ReturnTaxLine& tax : taxes)
        labels.push_back(fmt::format("{} {}%", tax.tax_name, number_text(tax.tax_rate)));
    return labels;
}

}  // namespace tillora
