#include "services/reports/report_data.h"

#include <fmt/format.h>

#include <functional>

#include "db/read_transaction.h"
#include "services/reports/report_sections.h"
#include "util/calendar_date.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Hands each list of the report, in the value form's key order, to `add(key, walk)`, where
// walk(sink) hands the list's rows to the sink one at a time, and the figures in their place to
// `put(key, value)`; then answers the settings.
template <class Add, class Put>
ordered_json each_list(ReportSections& sections, Add add, Put put) {
    add("cash", [&](const ReportRowSink<db::ReportCashRow>& sink) { sections.cash(sink); });
    add("customersAdded",
        [&](const ReportRowSink<db::ReportCustomerRow>& sink) { sections.customers(sink); });
    put("figures", ordered_json(book_figures_json(sections.figures())));
    add("itemsAdded", [&](const ReportRowSink<db::ReportItemRow>& sink) { sections.items(sink); });
    add("orders", [&](const ReportRowSink<db::ReportOrderRow>& sink) { sections.orders(sink); });
    add("production",
        [&](const ReportRowSink<db::ReportProductionRow>& sink) { sections.production(sink); });
    add("returns", [&](const ReportRowSink<db::ReportReturnRow>& sink) { sections.returns(sink); });
    add("sales", [&](const ReportRowSink<db::ReportSaleRow>& sink) { sections.sales(sink); });
    return sections.settings();
}

ReportData gather(db::DbPool& pool, const ReportPeriod& period) {
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    ReportSections sections(*connection, period);
    ReportData report = ReportData::object();
    report["settings"] = each_list(
        sections,
        [&](const char* key, auto walk) {
            ordered_json& rows = report[key] = ordered_json::array();
            walk([&](const auto& row) { rows.push_back(db::record_to_sorted_ordered_json(row)); });
        },
        [&](const char* key, ordered_json value) { report[key] = std::move(value); });
    return report;
}

// Appends a list's rows to the text as a JSON array, a row at a time.
template <class Walk>
void append_list(std::string& text, Walk walk) {
    text += '[';
    const size_t first = text.size();
    walk([&](const auto& row) {
        if (text.size() > first) text += ',';
        text += db::record_to_sorted_ordered_json(row).dump();
    });
    text += ']';
}

// The same text as gather(...).dump(), written a row at a time without the value's tree.
std::string gather_text(db::DbPool& pool, const ReportPeriod& period) {
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    ReportSections sections(*connection, period);
    std::string text = "{";
    const ordered_json settings = each_list(
        sections,
        [&](const char* key, auto walk) {
            text += fmt::format("\"{}\":", key);
            append_list(text, walk);
            text += ',';
        },
        [&](const char* key, const ordered_json& value) {
            text += fmt::format("\"{}\":{},", key, value.dump());
        });
    text += "\"settings\":" + settings.dump() + "}";
    return text;
}

ordered_json counts_value(ReportSections& sections) {
    const ReportCounts counts = sections.counts();
    return ordered_json{{"cash", sections.cash_entries()},
                        {"cashIn", counts.cash_in},
                        {"cashOut", counts.cash_out},
                        {"customersAdded", counts.customers},
                        {"itemsAdded", counts.items},
                        {"orders", counts.orders},
                        {"production", counts.production},
                        {"returns", counts.returns},
                        {"sales", counts.sales}};
}

std::string gather_piece_text(db::DbPool& pool, const ReportPeriod& period,
                              std::string_view piece) {
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    ReportSections sections(*connection, period);
    if (piece == "counts") return counts_value(sections).dump();
    std::string text;
    const ordered_json settings = each_list(
        sections,
        [&](std::string_view key, auto walk) {
            if (key == piece) append_list(text, walk);
        },
        [&](std::string_view key, const ordered_json& value) {
            if (key == piece) text = value.dump();
        });
    if (piece == "settings") return settings.dump();
    if (text.empty()) throw CommandError(fmt::format("Unknown report piece: {}", piece));
    return text;
}

}  // namespace

void require_report_date(std::string_view text) {
    if (!is_calendar_date(text)) {
        throw CommandError(fmt::format("Invalid date: {} (expected YYYY-MM-DD)", text));
    }
}

ReportData gather_day_report(db::DbPool& pool, std::string_view date) {
    require_report_date(date);
    return gather(pool, {false, date, date});
}

ReportData gather_range_report(db::DbPool& pool, std::string_view start, std::string_view end) {
    require_report_date(start);
    require_report_date(end);
    return gather(pool, {true, start, end});
}

std::string gather_day_report_text(db::DbPool& pool, std::string_view date) {
    require_report_date(date);
    return gather_text(pool, {false, date, date});
}

std::string gather_range_report_text(db::DbPool& pool, std::string_view start,
                                     std::string_view end) {
    require_report_date(start);
    require_report_date(end);
    return gather_text(pool, {true, start, end});
}

std::string gather_range_piece_text(db::DbPool& pool, std::string_view start,
                                    std::string_view end, std::string_view piece) {
    require_report_date(start);
    require_report_date(end);
    return gather_piece_text(pool, {true, start, end}, piece);
}

}  // namespace tillora
