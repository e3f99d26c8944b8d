#pragma once
// The money figures of a range of business days, defined here and nowhere else: the dashboard,
// its trend, the day's profit, the sales history and both report files all read them from this
// one place, so no two screens can disagree.
//
//   net sales      what the range's orders sold after line and order discounts, without tax, and
//                  the range's single sales, less the goods part of the refunds made in the range
//   tax collected  the tax of the range's orders less the tax part of the range's refunds
//   cost of goods  the range's sold quantities at the cost price stored with each line when it was
//                  sold, less the quantities returned in the range at the cost of their sale
//   gross profit   net sales less cost of goods
//
// Everything counts on the day it happened: an order on its date, a refund on its return date.
// So a later return, payment or cost price edit never changes a closed day. Production and stock
// removals are stock figures of their own and never lower these.
//
// The caller holds a read transaction (db/read_transaction.h), so the four figures come from one
// snapshot. A failed statement throws the database layer's error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora {

// The customer filter value of the walk-in sales, those sold to no customer.
constexpr std::int64_t k_walk_in_customer = 0;

// Narrows the figures to the sales paid one way and/or sold to one customer. An order and its
// refunds count by the order's payment method as sold and by its customer; a single sale by its
// own.
struct BookFilter {
    std::optional<std::string> payment_method;  // nothing: every method
    std::optional<std::int64_t> customer_id;    // nothing: everyone; k_walk_in_customer: walk-ins
};

// Each figure rounded to the cent; gross profit is the difference of the rounded two.
struct BookFigures {
    double net_sales = 0.0;
    double tax_collected = 0.0;
    double cost_of_goods = 0.0;
    double gross_profit = 0.0;

    bool operator==(const BookFigures&) const = default;
};

// The figures of the inclusive range [start, end] of business dates; a day is start == end.
// Dates are compared as texts, so the caller checks them.
BookFigures book_figures(db::Connection& connection, std::string_view start,
                         std::string_view end, const BookFilter& filter = {});

// The net sales of book_figures alone, from the same statements, without reading the range's
// order lines for their cost: what the sales history shows over a year of orders.
double book_net_sales(db::Connection& connection, std::string_view start, std::string_view end,
                      const BookFilter& filter = {});

// {cost_of_goods, gross_profit, net_sales, tax_collected}.
json book_figures_json(const BookFigures& figures);

}  // namespace tillora
