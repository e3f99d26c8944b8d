/*
 * Builds and runs the SQL behind a report's sections, for one day or a date range. Each section
 * but the returns keeps its statement as parts, and the same source text serves the listing and
 * the counting, so that a count agrees with the rows walked. Rows go straight to the sink as
 * records, with none gathered here. The returns have texts of their own and a second query per
 * row. The period holds views of its dates, so the caller's strings must outlive the object.
 */
#include "services/reports/report_sections.h"

#include <fmt/format.h>

#include <cmath>
#include <type_traits>

#include "db/query.h"
#include "db/records/settings_records.h"

namespace tillora {
namespace {

// A section's statement in its parts: what it lists, from where (with {filter} for the period's
// test of the date column), and its order; a range orders by `date_column` first when one is
// given (the lists by business date).
struct SectionSql {
    std::string_view columns;
    // Used as a format string, so it may hold no braces but those of {filter}. The placeholder
    // must stay last, since a count appends further conditions right behind it.
    std::string_view source;
    std::string_view order;
    std::string_view date_column;
};

// Each section's statement but the returns', whose rows take a second statement each.
template <class Section>
constexpr SectionSql k_statement{};

// DATE() cuts the creation time down to its day, to be comparable with the bound date. An item
// without a stock row stays listed, with a stock of 0.0.
template <>
constexpr SectionSql k_statement<ItemsSection>{
    "i.id, i.name, i.category, i.cost_price, i.selling_price, i.unit_type, i.status, "
    "i.low_stock_threshold, i.barcode, i.image_path, i.created_at, i.updated_at, "
    "COALESCE(s.current_quantity, 0.0) as stock",
    "items i LEFT JOIN stock s ON i.id = s.item_id WHERE DATE(i.created_at) {filter}",
    "i.created_at DESC", ""};
template <>
constexpr SectionSql k_statement<CustomersSection>{"id, name, phone, address, status, created_at",
                                                   "customers WHERE DATE(created_at) {filter}",
                                                   "created_at DESC", ""};
template <>
constexpr SectionSql k_statement<ProductionSection>{
    "p.id, p.item_id, i.name as item_name, p.quantity, p.total_cost, p.notes, i.category, "
    "i.unit_type, p.date, p.created_at",
    "production p JOIN items i ON p.item_id = i.id WHERE p.date {filter}", "p.created_at DESC",
    "p.date"};
template <>
constexpr SectionSql k_statement<SalesSection>{
    "s.id, s.customer_id, s.item_id, s.quantity, s.selling_price, s.total_amount, "
    "s.payment_method, s.notes, s.date, s.created_at, i.name as item_name, i.category, c.name as "
    "customer_name, c.phone as customer_phone",
    "sales s JOIN items i ON s.item_id = i.id LEFT JOIN customers c ON s.customer_id = c.id WHERE "
    "s.date {filter}",
    "s.created_at DESC", "s.date"};
template <>
constexpr SectionSql k_statement<CashSection>{
    "id, type, amount, category, description, date, created_at, "
    "payment_method",
    "cash_flow WHERE date {filter}", "created_at DESC", "date"};
template <>
constexpr SectionSql k_statement<OrdersSection>{
    "o.id, o.date, o.customer_id, o.payment_method, o.subtotal, o.total_amount, "
    "o.discount_percent, o.discount_amount, o.tax_amount, o.status, o.notes, o.created_at, c.name "
    "as customer_name, c.phone as customer_phone, (SELECT COUNT(*) FROM sales s WHERE s.order_id "
    "= o.id) as item_count",
    "orders o LEFT JOIN customers c ON o.customer_id = c.id WHERE o.date {filter}",
    "o.created_at DESC", "o.date"};
// GROUP BY gathers a return's lines into one row, with a summary such as "Bread x2,Milk x1"; a
// return without lines stays listed with a null summary. The text always has ?1 and ?2, so a day
// is passed as both start and end.
constexpr std::string_view k_returns_sql =
    "SELECT r.id, r.order_id, r.return_type, r.total_amount, r.reason, r.return_date, "
    "r.created_at, o.payment_method, c.name as customer_name, GROUP_CONCAT(ri.item_name || ' x' "
    "|| ri.quantity) as items_summary FROM returns r JOIN orders o ON r.order_id = o.id LEFT JOIN "
    "customers c ON o.customer_id = c.id LEFT JOIN return_items ri ON r.id = ri.return_id WHERE "
    "r.return_date BETWEEN ?1 AND ?2 GROUP BY r.id ORDER BY r.created_at DESC";
// Leaves out the LEFT JOINs, which drop no return, but keeps the JOIN on orders, which does drop
// one without its order.
constexpr std::string_view k_returns_count_sql =
    "SELECT COUNT(*) as n FROM returns r JOIN orders o ON r.order_id = o.id WHERE r.return_date "
    "BETWEEN ?1 AND ?2";

// For a day the cash source becomes "cash_flow WHERE date = ?1", and with an extra filter
// "cash_flow WHERE date = ?1 AND type = 'IN'".
std::string source_text(const SectionSql& sql, const ReportPeriod& period,
                        std::string_view extra_filter = "") {
    return fmt::format(
        fmt::runtime(sql.source),
        fmt::arg("filter",
                 fmt::format("{}{}", period.range ? "BETWEEN ?1 AND ?2" : "= ?1", extra_filter)));
}

// A range of sales ends in "ORDER BY s.date DESC, s.created_at DESC", a day in "ORDER BY
// s.created_at DESC", as its rows all share the date.
std::string select_text(const SectionSql& sql, const ReportPeriod& period) {
    const std::string first =
        period.range && !sql.date_column.empty() ? fmt::format("{} DESC, ", sql.date_column) : "";
    return fmt::format("SELECT {} FROM {} ORDER BY {}{}", sql.columns, source_text(sql, period),
                       first, sql.order);
}

// The statement with the period's dates bound; a day binds only its date.
template <class Each>
void run(db::Connection& connection, const std::string& text, const ReportPeriod& period,
         Each each) {
    // A day's text has no ?2, so the number of bound values must follow the same flag as
    // source_text().
    if (!period.range) {
        db::Query query(connection, text, {period.start});
        while (query.step()) each(query.row());
        return;
    }
    db::Query query(connection, text, {period.start, period.end});
    while (query.step()) each(query.row());
}

template <class Row>
void each_row(db::Connection& connection, const SectionSql& sql, const ReportPeriod& period,
              const ReportRowSink<Row>& sink) {
    run(connection, select_text(sql, period), period,
        [&](const db::Row& row) { sink(db::record_from_row<Row>(row)); });
}

// The text must name its count n. COUNT(*) without GROUP BY gives exactly one row, so the callback
// runs once, with 0 when nothing matches.
std::size_t count_of(db::Connection& connection, const std::string& text,
                     const ReportPeriod& period) {
    std::size_t count = 0;
    run(connection, text, period,
        [&](const db::Row& row) { count = static_cast<std::size_t>(row.integer("n")); });
    return count;
}

std::size_t count_rows(db::Connection& connection, const SectionSql& sql,
                       const ReportPeriod& period, std::string_view extra_filter = "") {
    return count_of(
        connection,
        fmt::format("SELECT COUNT(*) as n FROM {}", source_text(sql, period, extra_filter)),
        period);
}

void returns(db::Connection& connection, const ReportPeriod& period,
             const ReportRowSink<db::ReportReturnRow>& sink) {
    // Binds both dates even for a day, where BETWEEN two equal dates matches just that day.
    db::Query heads(connection, k_returns_sql, {period.start, period.end});
    while (heads.step()) {
        db::ReportReturnRow row{db::record_from_row<db::ReportReturnHead>(heads.row())};
        // SUM over no lines is null, which COALESCE turns into 0.0. A refund of 110.00 with lines
        // of 100.00 leaves a tax part of 10.00 below.
        row.items_subtotal =
            db::fetch_one(connection,
                          "SELECT COALESCE(SUM(total_amount), 0.0) as total FROM return_items "
                          "WHERE return_id = ?1",
                          {row.id}, [](const db::Row& sum) { return sum.real("total"); });
        // Halves away from zero; a refund below its lines gives a negative tax part.
        row.tax_amount = std::round((row.total_amount - row.items_subtotal) * 100) / 100;
        sink(row);
    }
}

}  // namespace

void ReportSections::walk(const ReportSink& sink) {
    with_section(sink, [&]<class Section>(Section, const auto& typed) {
        // The returns must branch off before each_row(): their k_statement is the empty primary
        // template, which makes no valid SQL.
        if constexpr (std::is_same_v<Section, ReturnsSection>) {
            returns(m_connection, m_period, typed);
        } else {
            each_row(m_connection, k_statement<Section>, m_period, typed);
        }
    });
}

// Counts entries of every type, so it can exceed cash_in and cash_out together.
std::size_t ReportSections::cash_entries() {
    return count_rows(m_connection, k_statement<CashSection>, m_period);
}

ReportCounts ReportSections::counts() {
    ReportCounts counts;
    for_each_section([&]<class Section>(Section) {
        if constexpr (std::is_same_v<Section, ReturnsSection>) {
            // Passes the period as a range whatever it was, so that run() binds the ?2 in this
            // text.
            counts.returns = count_of(m_connection, std::string(k_returns_count_sql),
                                      {true, m_period.start, m_period.end});
        } else if constexpr (Section::count != nullptr) {
            // Section::count points to the member of ReportCounts to fill; a section with a null
            // one is passed over.
            counts.*Section::count = count_rows(m_connection, k_statement<Section>, m_period);
        }
    });
    counts.cash_in =
        count_rows(m_connection, k_statement<CashSection>, m_period, " AND type = 'IN'");
    counts.cash_out =
        count_rows(m_connection, k_statement<CashSection>, m_period, " AND type = 'OUT'");
    return counts;
}

BookFigures ReportSections::figures() {
    return book_figures(m_connection, m_period.start, m_period.end);
}

ordered_json ReportSections::settings() {
    // A missing row gives an empty object, so the result is an object either way.
    auto settings = db::fetch_optional(m_connection, "SELECT * FROM settings WHERE id = 1", {},
                                       db::settings_row_to_json);
    return settings ? ordered_json(*settings) : ordered_json::object();
}

}  // namespace tillora
