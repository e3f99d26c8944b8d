#pragma once
// The dashboard's figures of one business day and the net sales, cost of goods and profit of the
// last seven days, shared by the terminal's commands and the LAN routes so that a till and the
// server show the same. Every money figure is the book's (services/reports/book_figures.h), so a
// day of the trend, the dashboard, the sales history and the reports show the same for a date.
//
// Days are the shop's local calendar days: orders, sales and returns carry local business dates,
// and an item's creation time, stored in UTC, is counted under its local date. The caller holds
// a read transaction (db/read_transaction.h), so a sale committed meanwhile shows in every figure
// or in none. A failed statement throws: no figure stands in for one that could not be read.

#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "services/reports/book_figures.h"
#include "util/json_writer.h"

namespace tillora {

// {profit, total_cost, total_revenue} of the date: gross profit, cost of goods and net sales.
json day_profit(db::Connection& connection, std::string_view date);

// {cash, cost_of_goods, items_added, low_stock_count, production, profit, sales} of the date,
// with sales {count, tax, total_amount, total_quantity}: total_amount is the net sales, tax the
// tax collected, profit the gross profit, and the count every order of the date. Any text is
// taken as the date, and one that is no date matches no rows.
json day_figures(db::Connection& connection, std::string_view date);

// The sales history's payment and customer filters as the book reads them: a customer's decimal
// id, or "walk-in" for the sales to no customer; an absent or empty filter lets every sale
// through. Throws CommandError "Invalid customer filter: {text}" for any other customer text.
BookFilter history_filter(const std::optional<std::string>& payment_method,
                          const std::optional<std::string>& customer);

// The sales history's figures of the inclusive range (book_figures_json), narrowed to the sales
// paid `payment_method` and to `customer`: a customer's decimal id, or "walk-in" for the sales to
// no customer. An absent or empty filter lets every sale through. Throws CommandError
// "Invalid date: {text} (expected YYYY-MM-DD)" for a date that is not one, and
// "Invalid customer filter: {text}" for any other customer text, before anything is read.
json sales_figures(db::Connection& connection, std::string_view start, std::string_view end,
                   const std::optional<std::string>& payment_method,
                   const std::optional<std::string>& customer);

// The seven local days ending `today`, oldest first: {cost, date, profit, sales} each, the cost
// of goods, gross profit and net sales.
json weekly_trend(db::Connection& connection, std::string_view today);

}  // namespace tillora
