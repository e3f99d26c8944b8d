#include "services/reports/book_figures.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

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

// The range's single sales, by their date: their takings. Read apart from the cost of the sale
// rows, through the index of the rows' orders, so that the net sales never read a year's order
// lines.
constexpr std::string_view k_single_sales_sql =
    "SELECT CAST(COALESCE(SUM(s.total_amount), 0) AS REAL) as single_sales FROM sales s WHERE "
    "s.order_id IS NULL AND s.date BETWEEN ?1 AND ?2 AND {filter}";

// The range's sale rows, by their date: the cost of every row's goods at the cost price stored
// with it. A line of an order passes the filter by its order.
constexpr std::string_view k_sold_cost_sql =
    "SELECT CAST(COALESCE(SUM(s.quantity * COALESCE(s.cost_price, 0)), 0) AS REAL) as cost FROM "
    "sales s LEFT JOIN orders o ON o.id = s.order_id WHERE s.date BETWEEN ?1 AND ?2 AND {filter}";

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

struct Refunds {
    double refunded, goods, cost;
};

// The statements of one range and filter, each read on its own.
class BookReads {
  public:
    BookReads(db::Connection& connection, std::string_view start, std::string_view end,
              const BookFilter& filter)
        : m_connection(connection), m_start(start), m_end(end), m_filter(filter) {}

    std::pair<double, double> order_goods_and_tax() {
        return read(filtered(k_orders_sql, "o.payment_method", "o.customer_id"),
                    [](const db::Row& row) {
                        return std::pair{row.real("goods"), row.real("tax")};
                    });
    }
    double single_sales() {
        return read(filtered(k_single_sales_sql, "s.payment_method", "s.customer_id"),
                    [](const db::Row& row) { return row.real("single_sales"); });
    }
    double sold_cost() {
        return read(
            filtered(k_sold_cost_sql,
                     "CASE WHEN o.id IS NULL THEN s.payment_method ELSE o.payment_method END",
                     "CASE WHEN o.id IS NULL THEN s.customer_id ELSE o.customer_id END"),
            [](const db::Row& row) { return row.real("cost"); });
    }
    Refunds refunds() {
        return read(filtered(k_returns_sql, "o.payment_method", "o.customer_id"),
                    [](const db::Row& row) {
                        return Refunds{row.real("refunded"), row.real("goods"), row.real("cost")};
                    });
    }

  private:
    template <class Read>
    std::invoke_result_t<Read, const db::Row&> read(const std::string& sql, Read row) {
        return db::fetch_one(m_connection, sql,
                             {m_start, m_end, m_filter.payment_method, m_filter.customer_id}, row);
    }

    db::Connection& m_connection;
    std::string_view m_start;
    std::string_view m_end;
    const BookFilter& m_filter;
};

double net_sales_of(double order_goods, double single_sales, const Refunds& refunds) {
    return cents(order_goods + single_sales - refunds.goods);
}

}  // namespace

BookFigures book_figures(db::Connection& connection, std::string_view start,
                         std::string_view end, const BookFilter& filter) {
    BookReads reads(connection, start, end, filter);
    const auto [order_goods, order_tax] = reads.order_goods_and_tax();
    const double single_sales = reads.single_sales();
    const double sold_cost = reads.sold_cost();
    const Refunds refunds = reads.refunds();

    BookFigures figures;
    figures.net_sales = net_sales_of(order_goods, single_sales, refunds);
    figures.tax_collected = cents(order_tax - (refunds.refunded - refunds.goods));
    figures.cost_of_goods = cents(sold_cost - refunds.cost);
    figures.gross_profit = cents(figures.net_sales - figures.cost_of_goods);
    return figures;
}

double book_net_sales(db::Connection& connection, std::string_view start, std::string_view end,
                      const BookFilter& filter) {
    BookReads reads(connection, start, end, filter);
    const double order_goods = reads.order_goods_and_tax().first;
    return net_sales_of(order_goods, reads.single_sales(), reads.refunds());
}

json book_figures_json(const BookFigures& figures) {
    return json{{"cost_of_goods", figures.cost_of_goods},
                {"gross_profit", figures.gross_profit},
                {"net_sales", figures.net_sales},
                {"tax_collected", figures.tax_collected}};
}

}  // namespace tillora
