#include "services/reports/day_figures.h"

#include <fmt/format.h>

#include "db/cash_reads.h"
#include "db/query.h"
#include "db/records/customer_records.h"

namespace tillora {
namespace {

double total_of(db::Connection& connection, std::string_view sql, std::string_view date) {
    return db::fetch_one(connection, sql, {date}, db::record_from_row<db::TotalRow>).total;
}

std::int64_t count_of(db::Connection& connection, std::string_view sql, db::Params params) {
    return db::fetch_one(connection, sql, params, db::record_from_row<db::CountRow>).count;
}

// Orders count by their stored total whatever their status, single sales by their own total; a
// return lowers the day of the order it returns, not the day it was made.
double revenue_for_date(db::Connection& connection, std::string_view date) {
    const double orders = total_of(
        connection,
        "SELECT CAST(COALESCE(SUM(total_amount), 0) AS REAL) as total FROM orders WHERE date = ?1",
        date);
    const double single_sales =
        total_of(connection,
                 "SELECT CAST(COALESCE(SUM(total_amount), 0) AS REAL) as total FROM sales WHERE "
                 "date = ?1 AND order_id IS NULL",
                 date);
    const double refunds =
        total_of(connection,
                 "SELECT CAST(COALESCE(SUM(r.total_amount), 0) AS REAL) as total FROM returns r "
                 "JOIN orders o ON r.order_id = o.id WHERE o.date = ?1",
                 date);
    return (orders + single_sales) - refunds;
}

// Lines valued at each item's cost price as it is now.
double cost_of_goods_for_date(db::Connection& connection, std::string_view date) {
    const double sold =
        total_of(connection,
                 "SELECT CAST(COALESCE(SUM(s.quantity * i.cost_price), 0) AS REAL) as total FROM "
                 "sales s JOIN items i ON s.item_id = i.id WHERE s.date = ?1",
                 date);
    const double returned = total_of(
        connection,
        "SELECT CAST(COALESCE(SUM(ri.quantity * i.cost_price), 0) AS REAL) as total FROM "
        "return_items ri JOIN returns r ON ri.return_id = r.id JOIN orders o ON r.order_id = o.id "
        "JOIN items i ON ri.item_id = i.id WHERE o.date = ?1",
        date);
    return sold - returned;
}

json production_figures(db::Connection& connection, std::string_view date) {
    return db::fetch_one(
        connection,
        "SELECT COUNT(*) as count, CAST(COALESCE(SUM(quantity), 0) AS REAL) as total_quantity, "
        "CAST(COALESCE(SUM(total_cost), 0) AS REAL) as total_cost FROM production WHERE date = ?1",
        {date}, [](const db::Row& row) {
            return json{{"count", row.integer("count")},
                        {"total_cost", row.real("total_cost")},
                        {"total_quantity", row.real("total_quantity")}};
        });
}

// The day's sale lines less what was returned against the day's orders.
double sold_quantity(db::Connection& connection, std::string_view date) {
    const double sold =
        total_of(connection,
                 "SELECT CAST(COALESCE(SUM(quantity), 0) AS REAL) as total FROM sales WHERE date "
                 "= ?1",
                 date);
    const double returned = total_of(
        connection,
        "SELECT CAST(COALESCE(SUM(ri.quantity), 0) AS REAL) as total FROM return_items ri JOIN "
        "returns r ON ri.return_id = r.id JOIN orders o ON r.order_id = o.id WHERE o.date = ?1",
        date);
    return sold - returned;
}

// The drawer's money apart from online money: the day's in and out and the all-time balance of
// each.
json cash_figures(db::Connection& connection, std::string_view date) {
    const db::CashBookSums today = db::cash_book_sums(connection, date);
    const db::CashBookSums all = db::cash_book_sums(connection, std::nullopt);
    return json{{"online_balance", all.online.net()},   {"online_today_in", today.online.in},
                {"online_today_out", today.online.out}, {"today_in", today.drawer.in},
                {"today_out", today.drawer.out},        {"total_balance", all.drawer.net()}};
}

}  // namespace

DayMoney day_money(db::Connection& connection, std::string_view date) {
    return DayMoney{revenue_for_date(connection, date), cost_of_goods_for_date(connection, date)};
}

json day_profit(db::Connection& connection, std::string_view date) {
    const DayMoney money = day_money(connection, date);
    return json{{"profit", money.revenue - money.cost},
                {"total_cost", money.cost},
                {"total_revenue", money.revenue}};
}

json day_figures(db::Connection& connection, std::string_view date) {
    const double revenue = revenue_for_date(connection, date);
    const json sales = {
        {"count", count_of(connection,
                           "SELECT COUNT(*) as count FROM orders WHERE date = ?1 AND status != "
                           "'returned'",
                           {date})},
        {"total_amount", revenue},
        {"total_quantity", sold_quantity(connection, date)}};
    // The stored times are UTC; the range, a day wider on each side than any zone is from UTC,
    // lets the index on created_at pick the few candidates that the local date then decides.
    const std::int64_t items_added = count_of(
        connection,
        "SELECT COUNT(*) as count FROM items WHERE created_at >= DATE(?1, '-1 day') AND "
        "created_at < DATE(?1, '+2 days') AND DATE(created_at, 'localtime') = ?1",
        {date});
    // Now, not on the day: an active item without a stock row has stock 0.
    const std::int64_t low_stock = count_of(
        connection,
        "SELECT COUNT(*) as count FROM items i LEFT JOIN stock s ON i.id = s.item_id WHERE "
        "i.status = 'active' AND COALESCE(s.current_quantity, 0.0) <= i.low_stock_threshold",
        {});
    return json{{"cash", cash_figures(connection, date)},
                {"items_added", items_added},
                {"low_stock_count", low_stock},
                {"production", production_figures(connection, date)},
                {"profit", revenue - cost_of_goods_for_date(connection, date)},
                {"sales", sales}};
}

json weekly_trend(db::Connection& connection, std::string_view today) {
    json days = json::array();
    for (int back = 6; back >= 0; --back) {
        const std::string date = db::fetch_one(connection, "SELECT DATE(?1, ?2) as d",
                                               {today, fmt::format("-{} days", back)},
                                               [](const db::Row& row) { return row.text("d"); });
        const DayMoney money = day_money(connection, date);
        days.push_back(json{{"cost", money.cost},
                            {"date", date},
                            {"profit", money.revenue - money.cost},
                            {"sales", money.revenue}});
    }
    return days;
}

}  // namespace tillora
