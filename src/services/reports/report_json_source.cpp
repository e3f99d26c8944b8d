/*
 * Serves the report model from report data already in memory, converting each row as it is handed
 * out. The counts are list lengths, except for the two cash sides, which are counted by walking
 * the cash list.
 */
#include "services/reports/report_json_source.h"

#include "db/records/settings_records.h"
#include "services/reports/report_row_reader.h"
#include "services/reports/report_values.h"

namespace tillora {

std::string ReportJsonSource::business_name() {
    return db::business_name_of(json(report_field(m_report, "settings")));
}

std::string ReportJsonSource::currency() {
    return report_text(report_field(m_report, "settings"), "currency", "PKR");
}

BookFigures ReportJsonSource::figures() {
    const ReportData& figures = report_field(m_report, "figures");
    // Filled by position, so the order must stay that of the fields of BookFigures.
    return {report_lenient(figures, "net_sales"), report_lenient(figures, "tax_collected"),
            report_lenient(figures, "cost_of_goods"), report_lenient(figures, "gross_profit")};
}

void ReportJsonSource::walk(const ReportSink& sink) {
    with_section(sink, [&]<class Section>(Section, const auto& typed) {
        for (const ReportData& row : report_list(m_report, Section::key)) {
            typed(report_row<Section>(row));
        }
    });
}

ReportCounts ReportJsonSource::counts() {
    ReportCounts counts;
    for_each_section([&]<class Section>(Section) {
        // A section without a count member is skipped at compile time.
        if constexpr (Section::count != nullptr) {
            counts.*Section::count = report_list(m_report, Section::key).size();
        }
    });
    // Each call walks the whole cash list and passes on one side, so an entry of another type is
    // counted in neither.
    cash(CashSide::in, [&](const db::ReportCashRow&) { ++counts.cash_in; });
    cash(CashSide::out, [&](const db::ReportCashRow&) { ++counts.cash_out; });
    return counts;
}

std::size_t ReportJsonSource::cash_entries() {
    return report_list(m_report, CashSection::key).size();
}

}  // namespace tillora
