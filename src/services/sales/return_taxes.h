#pragma once
// The arithmetic of a refund, apart from the database: what a unit of a sale line was paid, the
// goods of the returned lines, the order's taxes on them, the refund total, the refund of all
// that an order has left, and the tax labels of the refund's cash-book text. Every amount is
// rounded to the cent (util/cents.h): each line's goods, each tax, the total.

#include <string>
#include <vector>

#include "db/records/order_records.h"

namespace tillora {

struct ReturnTaxLine {
    std::string tax_name;
    double tax_rate = 0.0;
    double tax_amount = 0.0;
};

// What one unit of a sale line was paid: the line's total (after its own discount) over its
// quantity, less the order's discount. The same operations in the same order as the return
// dialog's, so the price the page sends for a line equals this to the last bit.
double paid_unit_price(double line_total, double quantity, double discount_percent);

// One line per order tax, in the given order: its name and rate, and the rate applied to `goods`.
// A rate of 0 still gives a line.
std::vector<ReturnTaxLine> compute_return_taxes(double goods,
                                                const std::vector<db::OrderTaxLine>& order_taxes);

// The refund: the tax amounts summed in order, then the goods added.
double refund_total(double goods, const std::vector<ReturnTaxLine>& taxes);

// A refund as it is stored: the goods of each returned line (the return_items' total_amount), their
// sum, the taxes on that sum, and the total (the return's total_amount). The tax part of a return
// is its total less its goods.
struct RefundFigures {
    std::vector<double> line_goods;
    double goods = 0.0;
    std::vector<ReturnTaxLine> taxes;
    double total_amount = 0.0;
};

// `line_values` are the lines' quantity x unit price, in order.
RefundFigures work_refund(const std::vector<double>& line_values,
                          const std::vector<db::OrderTaxLine>& order_taxes);

// Makes `refund`, a return of everything the order has left, refund exactly what is left: its goods
// become `goods_left` (the last line takes the cents between, as rounding each line apart drifts
// from the order's own rounding) and its total `total_left`. Each tax but the last is the order's
// own amount less its rate on `goods_before` (the goods that earlier returns took back), and the
// last takes what is left of the tax part, so a single full return gives back the order's own
// tax lines. Requires at least one line and `order_taxes` those the refund's taxes were worked on.
void take_the_rest(RefundFigures& refund, const std::vector<db::OrderTaxLine>& order_taxes,
                   double goods_before, double goods_left, double total_left);

// "{name} {rate}%" per line, the rate in its shortest form ("VAT 5%", "Service 7.5%").
std::vector<std::string> return_tax_lines(const std::vector<ReturnTaxLine>& taxes);

}  // namespace tillora
