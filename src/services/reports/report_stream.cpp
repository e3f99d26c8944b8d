#include "services/reports/report_stream.h"

#include <cmath>

#include "db/records/settings_records.h"
#include "services/reports/report_values.h"

namespace tillora {
namespace {

// The row with every number that is not finite counted 0, as the model promises its writers.
template <class Row>
const Row& finite_row(Row& row) {
    std::apply(
        [&](const auto&... field) {
            auto settle = [&](auto& value) {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, double>) {
                    value = finite_number(value);
                } else if constexpr (std::is_same_v<Value, std::optional<double>>) {
                    if (value) value = finite_number(*value);
                }
            };
            (settle(row.*(field.member)), ...);
        },
        db::record_fields<Row>);
    return row;
}

template <class Row>
ReportRowSink<Row> finite_sink(const ReportRowSink<Row>& sink) {
    return [&sink](const Row& row) {
        Row copy = row;
        sink(finite_row(copy));
    };
}

}  // namespace

ReportStream::ReportStream(db::DbPool& pool, ReportPeriod period)
    : m_connection(pool.acquire()),
      m_snapshot(*m_connection),
      m_sections(*m_connection, period),
      m_settings(m_sections.settings()) {}

std::string ReportStream::business_name() { return db::business_name_of(json(m_settings)); }

std::string ReportStream::currency() { return report_text(m_settings, "currency", "PKR"); }

BookFigures ReportStream::figures() { return m_sections.figures(); }

void ReportStream::items(const ReportRowSink<db::ReportItemRow>& sink) {
    m_sections.items(finite_sink(sink));
}

void ReportStream::customers(const ReportRowSink<db::ReportCustomerRow>& sink) {
    m_sections.customers(sink);
}

void ReportStream::production(const ReportRowSink<db::ReportProductionRow>& sink) {
    m_sections.production(finite_sink(sink));
}

void ReportStream::sales(const ReportRowSink<db::ReportSaleRow>& sink) {
    m_sections.sales(finite_sink(sink));
}

void ReportStream::orders(const ReportRowSink<db::ReportOrderRow>& sink) {
    m_sections.orders(finite_sink(sink));
}

void ReportStream::returns(const ReportRowSink<db::ReportReturnRow>& sink) {
    m_sections.returns(finite_sink(sink));
}

void ReportStream::cash(CashSide side, const ReportRowSink<db::ReportCashRow>& sink) {
    const std::string_view type = side == CashSide::in ? "IN" : "OUT";
    const ReportRowSink<db::ReportCashRow> finite = finite_sink(sink);
    m_sections.cash([&](const db::ReportCashRow& entry) {
        if (entry.type == type) finite(entry);
    });
}

std::size_t ReportStream::cash_entries() { return m_sections.cash_entries(); }

ReportCounts ReportStream::counts() { return m_sections.counts(); }

}  // namespace tillora
