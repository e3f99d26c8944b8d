/*
 * Turns one business date, or a range of them, into the JSON figures a screen shows. Net sales,
 * tax, cost and profit come from `book_figures`, with a single day passed as both ends of the
 * range, while counts, quantities and cash are read here by their own statements. History requests
 * first pass through the date checks and `history_filter`, which turns texts into the values the
 * book's SQL compares. No state is kept between calls, so figures agree with each other only while
 * the caller's read transaction is open.
 */
#include "services/reports/day_figures.h"

#include <fmt/format.h>

#include <charconv>

#include "db/low_stock_rows.h"
#include "db/query.h"
#include "db/reads/cash_reads.h"
#include "db/records/customer_records.h"
#include "services/reports/book_figures.h"
#include "services/reports/report_data.h"
#include "util/cents.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Expects a statement that yields one row. A sum without GROUP BY does so even on a day without
// rows, and its COALESCE turns the NULL sum into 0.
double total_of(db::Connection& connection, std::string_view sql, std::string_view date) {
    return db::fetch_one(connection, sql, {date}, db::record_from_row<db::TotalRow>).total;
}

std::int64_t count_of(db::Connection& connection, std::string_view sql, db::Params params) {
    return db::fetch_one(connection, sql, params, db::record_from_row<db::CountRow>).count;
}

json production_figures(db::Connection& connection, std::string_view date) {
    return db::fetch_one(
        connection,
        "SELECT COUNT(*) as count, CAST(COALESCE(SUM(quantity), 0) AS REAL) as total_quantity, "
        "CAST(COALESCE(SUM(total_cost), 0) AS REAL) as total_cost FROM production WHERE date = ?1",
        {date}, [](const db::Row& row) {
            return json{{"count", row.integer("count")},
                        {"total_cost", round_to_cents(row.real("total_cost"))},
                        {"total_quantity", round_quantity(row.real("total_quantity"))}};
        });
}

// The day's sale lines less what was returned that day.
double sold_quantity(db::Connection& connection, std::string_view date) {
    // Returns count by their own date, whenever the goods were sold, so the result can be
    // negative: 2 sold today and 5 returned from last week give -3.
    const double sold =
        total_of(connection,
                 "SELECT CAST(COALESCE(SUM(quantity), 0) AS REAL) as total FROM sales WHERE date "
                 "= ?1",
                 date);
    const double returned = total_of(
        connection,
        "SELECT CAST(COALESCE(SUM(ri.quantity), 0) AS REAL) as total FROM return_items ri JOIN "
        "returns r ON ri.return_id = r.id WHERE r.return_date = ?1",
        date);
    return round_quantity(sold - returned);
}

// The drawer's money apart from online money: the day's in and out and the all-time balance of
// each.
json cash_figures(db::Connection& connection, std::string_view date) {
    // Only the in and out amounts follow `date`. The balances take every date, so asking for a
    // past day still gives the balance with later movements included.
    const db::CashBookSums today = db::cash_book_sums(connection, date);
    const db::CashBookSums all = db::cash_book_sums(connection, std::nullopt);
    return json{{"online_balance", all.online.net()},   {"online_today_in", today.online.in},
                {"online_today_out", today.online.out}, {"today_in", today.drawer.in},
                {"today_out", today.drawer.out},        {"total_balance", all.drawer.net()}};
}

// Absent or empty text means no filter, which differs from walk-in: that becomes 0, the value the
// book's SQL gives a sale whose customer is NULL.
std::optional<std::int64_t> customer_filter(const std::optional<std::string>& customer) {
    if (!customer || customer->empty()) return std::nullopt;
    if (*customer == "walk-in") return k_walk_in_customer;
    std::int64_t id = 0;
    const char* end = customer->data() + customer->size();
    const auto [stop, error] = std::from_chars(customer->data(), end, id);
    // The whole text must be one positive number: "12" passes, while "12a" stops early, " 12" does
    // not parse and an overflowing number sets `error`. Refusing "0" leaves "walk-in" as the one
    // way to reach the walk-in value.
    if (error != std::errc() || stop != end || id <= 0) {
        throw InputRefusal(fmt::format("Invalid customer filter: {}", *customer));
    }
    return id;
}

}  // namespace

// A day with refunds alone goes negative: goods of 20.00 returned at a cost of 12.00 give revenue
// -20.00, cost -12.00 and profit -8.00.
json day_profit(db::Connection& connection, std::string_view date) {
    const BookFigures figures = book_figures(connection, date, date);
    return json{{"profit", figures.gross_profit},
                {"total_cost", figures.cost_of_goods},
                {"total_revenue", figures.net_sales}};
}

// `count` reads orders alone, so a single sale without an order raises the amount and the quantity
// but not the count.
json day_figures(db::Connection& connection, std::string_view date) {
    const BookFigures figures = book_figures(connection, date, date);
    // Every order of the day counts, returned or not: its return counts on its own day.
    const json sales = {
        {"count", count_of(connection, "SELECT COUNT(*) as count FROM orders WHERE date = ?1",
                           {date})},
        {"tax", figures.tax_collected},
        {"total_amount", figures.net_sales},
        {"total_quantity", sold_quantity(connection, date)}};
    // The stored times are UTC; the range, a day wider on each side than any zone is from UTC,
    // lets the index on created_at pick the few candidates that the local date then decides.
    const std::int64_t items_added = count_of(
        connection,
        "SELECT COUNT(*) as count FROM items WHERE created_at >= DATE(?1, '-1 day') AND "
        "created_at < DATE(?1, '+2 days') AND DATE(created_at, 'localtime') = ?1",
        {date});
    // Now, not on the day: an active item without a stock row has stock 0.
    const std::int64_t low_stock = db::low_stock_count(connection);
    return json{{"cash", cash_figures(connection, date)},
                {"cost_of_goods", figures.cost_of_goods},
                {"items_added", items_added},
                {"low_stock_count", low_stock},
                {"production", production_figures(connection, date)},
                {"profit", figures.gross_profit},
                {"sales", sales}};
}

BookFilter history_filter(const std::optional<std::string>& payment_method,
                          const std::optional<std::string>& customer) {
    BookFilter filter{payment_method, customer_filter(customer)};
    // An empty text would be bound as a value, not as NULL, and would match only sales whose
    // payment method is empty.
    if (filter.payment_method && filter.payment_method->empty()) filter.payment_method.reset();
    return filter;
}

json sales_figures(db::Connection& connection, std::string_view start, std::string_view end,
                   const std::optional<std::string>& payment_method,
                   const std::optional<std::string>& customer) {
    // The book compares dates as texts, where "2024-3-5" would sort after "2024-12-01", so both
    // are checked before any read. A start after the end is not refused here: the range matches no
    // rows and the figures are 0.
    require_report_date(start);
    require_report_date(end);
    return book_figures_json(
        book_figures(connection, start, end, history_filter(payment_method, customer)));
}

json weekly_trend(db::Connection& connection, std::string_view today) {
    json days = json::array();
    // Counting down gives the oldest day first, and a day without sales still gets its entry, with
    // zeros.
    for (int back = 6; back >= 0; --back) {
        // SQLite does the calendar step across month ends and leap days: six days back from
        // 2024-03-02 is 2024-02-25.
        const std::string date = db::fetch_one(connection, "SELECT DATE(?1, ?2) as d",
                                               {today, fmt::format("-{} days", back)},
                                               [](const db::Row& row) { return row.text("d"); });
        const BookFigures figures = book_figures(connection, date, date);
        days.push_back(json{{"cost", figures.cost_of_goods},
                            {"date", date},
                            {"profit", figures.gross_profit},
                            {"sales", figures.net_sales}});
    }
    return days;
}

}  // namespace tillora
