#pragma once
// The arithmetic of a refund, apart from the database: what a unit of a sale line was paid, the
// order's taxes recomputed on the gross value of the returned lines, the refund total, and the
// tax labels of the refund's cash-book text. Unlike order creation, a refund adds the double
// epsilon before rounding to cents, so a product stored just below a half (10.05 x 10%
// = 1.00499...) still rounds up.

#include <string>
#include <vector>

#include "db/records/order_records.h"

namespace tillora {

struct ReturnTaxLine {
    std::string tax_name;
    double tax_rate = 0.0;
    double tax_amount = 0.0;
};

// round((value + epsilon) x 100) / 100, halves away from zero.
double round_refund_cents(double value);

// What one unit of a sale line was paid: the line's total (after its own discount) over its
// quantity, less the order's discount. The same operations in the same order as the return
// dialog's, so the price the page sends for a line equals this to the last bit.
double paid_unit_price(double line_total, double quantity, double discount_percent);

// One line per order tax, in the given order: its name and rate, and the rate applied to `gross`.
// A rate of 0 still gives a line.
std::vector<ReturnTaxLine> compute_return_taxes(double gross,
                                                const std::vector<db::OrderTaxLine>& order_taxes);

// The refund: the tax amounts summed in order, then the gross added, rounded as above.
double refund_total(double gross, const std::vector<ReturnTaxLine>& taxes);

// "{name} {rate}%" per line, the rate in its shortest form ("VAT 5%", "Service 7.5%").
std::vector<std::string> return_tax_lines(const std::vector<ReturnTaxLine>& taxes);

}  // namespace tillora
