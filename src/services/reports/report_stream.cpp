/*
 * Feeds a report from the database through one connection. The constructor opens the read
 * transaction and reads the settings once; the business name and currency then come from those
 * settings, while figures, counts and rows come from the section reader. A walk hands each row to
 * the sink with its non-finite numbers already turned to 0.
 */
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
                    // An empty optional stays empty, so a missing number is not shown as 0.
                    if (value) value = finite_number(*value);
                }
            };
            (settle(row.*(field.member)), ...);
        },
        db::record_fields<Row>);
    return row;
}

}  // namespace

// Members are built in the order the header declares them, and each needs the one before: the
// settings are read through the sections, which read on the connection inside the snapshot.
ReportStream::ReportStream(db::DbPool& pool, ReportPeriod period)
    : m_connection(pool.acquire()),
      m_snapshot(*m_connection),
      m_sections(*m_connection, period),
      m_settings(m_sections.settings()) {}

std::string ReportStream::business_name() { return db::business_name_of(json(m_settings)); }

std::string ReportStream::currency() { return report_text(m_settings, "currency", "PKR"); }

BookFigures ReportStream::figures() { return m_sections.figures(); }

void ReportStream::walk(const ReportSink& sink) {
    with_section(sink, [&]<class Section>(Section, const auto& typed) {
        m_sections.rows<Section>([&](const typename Section::Row& row) {
            // The section hands out a const row, so the numbers are settled on a copy; it lives
            // only for this call, and a sink must not keep the reference.
            typename Section::Row copy = row;
            typed(finite_row(copy));
        });
    });
}

std::size_t ReportStream::cash_entries() { return m_sections.cash_entries(); }

ReportCounts ReportStream::counts() { return m_sections.counts(); }

}  // namespace tillora
