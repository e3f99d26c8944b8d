#pragma once
// The arithmetic of a new order, apart from the database: the checks of one cart line, which
// taxes count, and the line values, discount, taxes and total. Every amount is rounded to the
// cent (util/cents.h) in the order of operations below, and the subtotal is the sum of the
// rounded lines, so the lines a receipt prints add up to the subtotal it prints.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/records/untyped_inputs.h"
#include "util/cents.h"

namespace tillora {

// A cart line that passed its own checks, its discount clamped to 0..100 and its quantity rounded
// to 3 places, as it is stored.
struct OrderLine {
    std::int64_t item_id = 0;
    double quantity = 0.0;
    double selling_price = 0.0;
    double item_discount = 0.0;
    bool custom_price = false;
    std::optional<double> original_price;
    // The item's cost price when the line is sold, stored with it; no part of its price.
    double cost_price = 0.0;
};

// Refuses "Invalid item_id", then "Invalid price" for a negative price. The quantity is judged
// with its item, whose name the refusal gives (order_service.h).
OrderLine checked_order_line(const db::OrderLineInput& input);

double clamp_percent(double percent);

// The taxes whose rate is above 0, in order.
std::vector<db::OrderTaxInput> filter_taxes_with_rate(const std::vector<db::OrderTaxInput>& taxes);

struct TaxAmountLine {
    std::string name;
    double rate = 0.0;  // clamped to 0..100
    double amount = 0.0;
};

// "{name} {rate}%: +{amount}" per tax line, in order.
std::vector<std::string> order_tax_lines(const std::vector<TaxAmountLine>& taxes);

struct OrderTotals {
    double subtotal = 0.0;
    double discount_amount = 0.0;
    double tax_amount = 0.0;
    double total_amount = 0.0;
    std::vector<TaxAmountLine> taxes;
    std::vector<double> line_totals;  // each line's value rounded by itself; they sum to subtotal
};

// `discount_percent` already clamped; `taxes` the kept ones (their rates clamped here).
OrderTotals price_order(const std::vector<OrderLine>& lines, double discount_percent,
                        const std::vector<db::OrderTaxInput>& taxes);

}  // namespace tillora
