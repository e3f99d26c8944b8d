#include "services/reports/report_data.h"

#include <fmt/format.h>

#include <cmath>

#include "db/query.h"
#include "db/read_transaction.h"
#include "db/records/report_records.h"
#include "db/records/settings_records.h"
#include "util/calendar_date.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// The section statements differ between a day and a range only in their filter and, for the
// lists by business date, in their order: {filter} and {order} are filled by section().
constexpr std::string_view k_items_sql =
    "SELECT i.id, i.name, i.category, i.cost_price, i.selling_price, i.unit_type, i.status, "
    "i.low_stock_threshold, i.barcode, i.image_path, i.created_at, i.updated_at, "
    "COALESCE(s.current_quantity, 0.0) as stock FROM items i LEFT JOIN stock s ON i.id = "
    "s.item_id WHERE DATE(i.created_at) {filter} ORDER BY i.created_at DESC";
constexpr std::string_view k_customers_sql =
    "SELECT id, name, phone, address, status, created_at FROM customers WHERE DATE(created_at) "
    "{filter} ORDER BY created_at DESC";
constexpr std::string_view k_production_sql =
    "SELECT p.id, p.item_id, i.name as item_name, p.quantity, p.total_cost, p.notes, i.category, "
    "i.unit_type, p.date, p.created_at FROM production p JOIN items i ON p.item_id = i.id WHERE "
    "p.date {filter} ORDER BY {order}p.created_at DESC";
constexpr std::string_view k_sales_sql =
    "SELECT s.id, s.customer_id, s.item_id, s.quantity, s.selling_price, s.total_amount, "
    "s.payment_method, s.notes, s.date, s.created_at, i.name as item_name, i.category, c.name as "
    "customer_name, c.phone as customer_phone FROM sales s JOIN items i ON s.item_id = i.id LEFT "
    "JOIN customers c ON s.customer_id = c.id WHERE s.date {filter} ORDER BY {order}s.created_at "
    "DESC";
constexpr std::string_view k_cash_sql =
    "SELECT id, type, amount, category, description, date, created_at FROM cash_flow WHERE date "
    "{filter} ORDER BY {order}created_at DESC";
constexpr std::string_view k_orders_sql =
    "SELECT o.id, o.date, o.customer_id, o.payment_method, o.subtotal, o.total_amount, "
    "o.discount_percent, o.discount_amount, o.tax_amount, o.status, o.notes, o.created_at, c.name "
    "as customer_name, c.phone as customer_phone, (SELECT COUNT(*) FROM sales s WHERE s.order_id "
    "= o.id) as item_count FROM orders o LEFT JOIN customers c ON o.customer_id = c.id WHERE "
    "o.date {filter} ORDER BY {order}o.created_at DESC";
constexpr std::string_view k_returns_sql =
    "SELECT r.id, r.order_id, r.return_type, r.total_amount, r.reason, r.return_date, "
    "r.created_at, o.payment_method, c.name as customer_name, GROUP_CONCAT(ri.item_name || ' x' "
    "|| ri.quantity) as items_summary FROM returns r JOIN orders o ON r.order_id = o.id LEFT JOIN "
    "customers c ON o.customer_id = c.id LEFT JOIN return_items ri ON r.id = ri.return_id WHERE "
    "r.return_date BETWEEN ?1 AND ?2 GROUP BY r.id ORDER BY r.created_at DESC";

// The days one gathering covers: one date (start == end) or an inclusive range.
struct Period {
    bool range = false;
    std::string_view start;
    std::string_view end;
};

template <class Row>
ordered_json rows_of(db::Query& query) {
    ordered_json rows = ordered_json::array();
    while (query.step()) {
        rows.push_back(db::record_to_sorted_ordered_json(db::record_from_row<Row>(query.row())));
    }
    return rows;
}

// The section's statement for the period; a range orders by `date_column` first when one is
// given (the lists by business date).
template <class Row>
ordered_json section(db::Connection& connection, std::string_view sql, const Period& period,
                     std::string_view date_column = "") {
    const std::string order =
        period.range && !date_column.empty() ? fmt::format("{} DESC, ", date_column) : "";
    const std::string text = fmt::format(
        fmt::runtime(sql), fmt::arg("filter", period.range ? "BETWEEN ?1 AND ?2" : "= ?1"),
        fmt::arg("order", order));
    if (!period.range) {
        db::Query query(connection, text, {period.start});
        return rows_of<Row>(query);
    }
    db::Query query(connection, text, {period.start, period.end});
    return rows_of<Row>(query);
}

ordered_json load_report_settings(db::Connection& connection) {
    auto settings = db::fetch_optional(connection, "SELECT * FROM settings WHERE id = 1", {},
                                       db::settings_row_to_json);
    return settings ? ordered_json(*settings) : ordered_json::object();
}

// Keys in ascending byte order, as the value form writes them.
ReportData report_object(ordered_json cash, ordered_json customers, ordered_json items,
                         ordered_json orders, ordered_json production, ordered_json returns,
                         ordered_json sales, ordered_json settings) {
    ReportData report = ReportData::object();
    report["cash"] = std::move(cash);
    report["customersAdded"] = std::move(customers);
    report["itemsAdded"] = std::move(items);
    report["orders"] = std::move(orders);
    report["production"] = std::move(production);
    report["returns"] = std::move(returns);
    report["sales"] = std::move(sales);
    report["settings"] = std::move(settings);
    return report;
}

}  // namespace

void require_report_date(std::string_view text) {
    if (!is_calendar_date(text)) {
        throw CommandError(fmt::format("Invalid date: {} (expected YYYY-MM-DD)", text));
    }
}

ordered_json gather_report_returns(db::Connection& connection, std::string_view start,
                                   std::string_view end) {
    const auto heads = db::fetch_all(connection, k_returns_sql, {start, end},
                                     db::record_from_row<db::ReportReturnHead>);
    ordered_json rows = ordered_json::array();
    for (const db::ReportReturnHead& head : heads) {
        db::ReportReturnRow row{head};
        row.items_subtotal =
            db::fetch_one(connection,
                          "SELECT COALESCE(SUM(total_amount), 0.0) as total FROM return_items "
                          "WHERE return_id = ?1",
                          {head.id}, [](const db::Row& sum) { return sum.real("total"); });
        // Halves away from zero; a refund below its lines gives a negative tax part.
        row.tax_amount = std::round((row.total_amount - row.items_subtotal) * 100) / 100;
        rows.push_back(db::record_to_sorted_ordered_json(row));
    }
    return rows;
}

ReportData gather_day_report(db::DbPool& pool, std::string_view date) {
    require_report_date(date);
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    const Period day{false, date, date};
    ordered_json items = section<db::ReportItemRow>(*connection, k_items_sql, day);
    ordered_json customers = section<db::ReportCustomerRow>(*connection, k_customers_sql, day);
    ordered_json production = section<db::ReportProductionRow>(*connection, k_production_sql, day);
    ordered_json sales = section<db::ReportSaleRow>(*connection, k_sales_sql, day);
    ordered_json cash = section<db::ReportCashRow>(*connection, k_cash_sql, day);
    ordered_json orders = section<db::ReportOrderRow>(*connection, k_orders_sql, day);
    ordered_json returns = gather_report_returns(*connection, date, date);
    return report_object(std::move(cash), std::move(customers), std::move(items), std::move(orders),
                         std::move(production), std::move(returns), std::move(sales),
                         load_report_settings(*connection));
}

ReportData gather_range_report(db::DbPool& pool, std::string_view start, std::string_view end) {
    require_report_date(start);
    require_report_date(end);
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    const Period range{true, start, end};
    ordered_json production =
        section<db::ReportProductionRow>(*connection, k_production_sql, range, "p.date");
    ordered_json sales = section<db::ReportSaleRow>(*connection, k_sales_sql, range, "s.date");
    ordered_json cash = section<db::ReportCashRow>(*connection, k_cash_sql, range, "date");
    ordered_json orders = section<db::ReportOrderRow>(*connection, k_orders_sql, range, "o.date");
    ordered_json returns = gather_report_returns(*connection, start, end);
    ordered_json settings = load_report_settings(*connection);
    ordered_json items = section<db::ReportItemRow>(*connection, k_items_sql, range);
    ordered_json customers = section<db::ReportCustomerRow>(*connection, k_customers_sql, range);
    return report_object(std::move(cash), std::move(customers), std::move(items), std::move(orders),
                         std::move(production), std::move(returns), std::move(sales),
                         std::move(settings));
}

}  // namespace tillora
