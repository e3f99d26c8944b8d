#pragma once
// The dashboard's figures of one business day and the revenue, cost and profit of the last seven
// days, shared by the terminal's commands and the LAN routes so that a till and the server show
// the same. A day's revenue and cost of goods follow one rule in all (day_money), so a day of the
// trend shows what the figures show for that date.
//
// Days are the shop's local calendar days: orders, sales and returns carry local business dates,
// and an item's creation time, stored in UTC, is counted under its local date. The caller holds
// a read transaction (db/read_transaction.h), so a sale committed meanwhile shows in every figure
// or in none. A failed statement throws: no figure stands in for one that could not be read.

#include <string_view>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora {

struct DayMoney {
    double revenue = 0.0;
    double cost = 0.0;
};

DayMoney day_money(db::Connection& connection, std::string_view date);

// {profit, total_cost, total_revenue} of the date, from day_money.
json day_profit(db::Connection& connection, std::string_view date);

// {cash, items_added, low_stock_count, production, profit, sales} of the date; any text is taken
// as the date, and one that is no date matches no rows.
json day_figures(db::Connection& connection, std::string_view date);

// The seven local days ending `today`, oldest first: {cost, date, profit, sales} each.
json weekly_trend(db::Connection& connection, std::string_view today);

}  // namespace tillora
