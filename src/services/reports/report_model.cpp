/*
 * Splits the cash book into its two sides by entry type and adds each entry to the totals as it
 * goes to the writer.
 */
#include "services/reports/report_model.h"

namespace tillora {

void ReportSource::cash(CashSide side, const ReportRowSink<db::ReportCashRow>& sink) {
    const std::string_view type = side == CashSide::in ? "IN" : "OUT";
    rows<CashSection>([&](const db::ReportCashRow& entry) {
        // The match is exact: an entry typed "in" goes to neither side.
        if (entry.type == type) sink(entry);
    });
}

ReportModel::ReportModel(ReportSource& source)
    : m_source(source),
      m_business_name(source.business_name()),
      m_currency(source.currency()),
      m_figures(source.figures()) {}

void ReportModel::cash(CashSide side, const ReportRowSink<db::ReportCashRow>& draw) {
    m_source.cash(side, [&](const db::ReportCashRow& entry) {
        CashSection::add(m_totals, entry);
        draw(entry);
    });
    // Assigned, not added, so walking the second side does not double it. Entries typed "IN",
    // "OUT" and "in" make it 3 after either side.
    m_totals.cash_entries = m_source.cash_entries();
}

}  // namespace tillora
