#include "services/reports/book_figures.h"

#include <fmt/format.h>

#include <cmath>

#include "db/query.h"

namespace tillora {
namespace {

// ?1 and ?2 are the range, ?3 the payment method and ?4 the customer of the filter (NULL for
// any); {method} and {customer} are the columns the filter tests.
std::string filtered(std::string_view sql, std::string_view method, std::string_view customer) {
    return fmt::format(
        fmt::runtime(sql),
        fmt::arg("filter", fmt::format("(?3 IS NULL OR {0} = ?3) AND (?4 IS NULL OR COALESCE({1}, "
                                       "0) = ?4)",
                                       method, customer)));
}

// What the range's orders sold, by their date: the goods after both discounts, and the tax.
constexpr std::string_view k_orders_sql =
    "SELECT CAST(COALESCE(SUM(o.subtotal - COALESCE(o.discount_amount, 0)), 0) AS REAL) as goods, "
    "CAST(COALESCE(SUM(COALESCE(o.tax_amount, 0)), 0) AS REAL) as tax FROM orders o WHERE o.date "
    "BETWEEN ?1 AND ?2 AND {filter}";

// The range's sale rows, by their date: the single sales' takings, and the cost of every row's
// goods at the cost price stored with it. A line of an order passes the filter by its order.
constexpr std::string_view k_sales_sql =
    "SELECT CAST(COALESCE(SUM(CASE WHEN s.order_id IS NULL THEN s.total_amount ELSE 0 END), 0) AS "
    "REAL) as single_sales, CAST(COALESCE(SUM(s.quantity * COALESCE(s.cost_price, 0)), 0) AS REAL) "
    "as cost FROM sales s LEFT JOIN orders o ON o.id = s.order_id WHERE s.date BETWEEN ?1 AND ?2 "
    "AND {filter}";

// The refunds made in the range, by their return date: the whole refund, its goods (the sum of
// its lines) and their cost, each returned item at the cost of the order's line of that item.
constexpr std::string_view k_returns_sql =
    "SELECT CAST(COALESCE(SUM(r.total_amount), 0) AS REAL) as refunded, "
    "CAST(COALESCE(SUM((SELECT SUM(ri.total_amount) FROM return_items ri WHERE ri.return_id = "
    "r.id)), 0) AS REAL) as goods, CAST(COALESCE(SUM((SELECT SUM(ri.quantity * COALESCE((SELECT "
    "s.cost_price FROM sales s WHERE s.order_id = r.order_id AND s.item_id = ri.item_id ORDER BY "
    "s.id LIMIT 1), 0)) FROM return_items ri WHERE ri.return_id = r.id)), 0) AS REAL) as cost "
    "FROM returns r JOIN orders o ON o.id = r.order_id WHERE r.return_date BETWEEN ?1 AND ?2 AND "
    "{filter}";

// Halves away from zero; never a negative zero.
double cents(double value) { return std::round(value * 100) / 100 + 0.0; }

}  // namespace

BookFigures book_figures(db::Connection& connection, std::string_view start,
                         std::string_view end, const BookFilter& filter) {
    const auto read = [&](std::string_view sql, auto row) {
        return db::fetch_one(connection, sql,
                             {start, end, filter.payment_method, filter.customer_id}, row);
    };
    const auto [order_goods, order_tax] =
        read(filtered(k_orders_sql, "o.payment_method", "o.customer_id"), [](const db::Row& row) {
            return std::pair{row.real("goods"), row.real("tax")};
        });
    const auto [single_sales, sold_cost] =
        read(filtered(k_sales_sql,
                      "CASE WHEN o.id IS NULL THEN s.payment_method ELSE o.payment_method END",
                      "CASE WHEN o.id IS NULL THEN s.customer_id ELSE o.customer_id END"),
             [](const db::Row& row) {
                 return std::pair{row.real("single_sales"), row.real("cost")};
             });
    struct Refunds {
        double refunded, goods, cost;
    };
    const Refunds refunds =
        read(filtered(k_returns_sql, "o.payment_method", "o.customer_id"), [](const db::Row& row) {
            return Refunds{row.real("refunded"), row.real("goods"), row.real("cost")};
        });

    BookFigures figures;
    figures.net_sales = cents(order_goods + single_sales - refunds.goods);
    figures.tax_collected = cents(order_tax - (refunds.refunded - refunds.goods));
    figures.cost_of_goods = cents(sold_cost - refunds.cost);
    figures.gross_profit = cents(figures.net_sales - figures.cost_of_goods);
    return figures;
}

json book_figures_json(const BookFigures& figures) {
    return json{{"cost_of_goods", figures.cost_of_goods},
                {"gross_profit", figures.gross_profit},
                {"net_sales", figures.net_sales},
                {"tax_collected", figures.tax_collected}};
}

}  // namespace tillora
