#include "services/reports/report_data.h"

#include <fmt/format.h>

#include <functional>

#include "db/read_transaction.h"
#include "services/reports/report_sections.h"
#include "util/calendar_date.h"
#include "util/command_error.h"

namespace tillora {
namespace {

template <class Row>
ordered_json rows_of(const std::function<void(const ReportRowSink<Row>&)>& walk) {
    ordered_json rows = ordered_json::array();
    walk([&](const Row& row) { rows.push_back(db::record_to_sorted_ordered_json(row)); });
    return rows;
}

// The report object with its keys in ascending byte order, as the value form writes them.
ReportData gather(db::DbPool& pool, const ReportPeriod& period) {
    auto connection = pool.acquire();
    db::ReadTransaction snapshot(*connection);
    ReportSections sections(*connection, period);
    ReportData report = ReportData::object();
    report["cash"] = rows_of<db::ReportCashRow>([&](const auto& sink) { sections.cash(sink); });
    report["customersAdded"] =
        rows_of<db::ReportCustomerRow>([&](const auto& sink) { sections.customers(sink); });
    report["itemsAdded"] =
        rows_of<db::ReportItemRow>([&](const auto& sink) { sections.items(sink); });
    report["orders"] =
        rows_of<db::ReportOrderRow>([&](const auto& sink) { sections.orders(sink); });
    report["production"] =
        rows_of<db::ReportProductionRow>([&](const auto& sink) { sections.production(sink); });
    report["returns"] =
        rows_of<db::ReportReturnRow>([&](const auto& sink) { sections.returns(sink); });
    report["sales"] = rows_of<db::ReportSaleRow>([&](const auto& sink) { sections.sales(sink); });
    report["settings"] = sections.settings();
    return report;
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

}  // namespace tillora
