#pragma once
// A client terminal's report model rows for a date range, fetched from its LAN server a piece at a
// time so that a range of any length draws in bounded memory on both terminals. Each list that
// orders by date first comes in spans of a few days, newest span first, which is the range's own
// order; the returns, ordered by creation across their dates, come in one piece. The pieces are
// separate answers: a sale written during the fetch may show in one section and not in another.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/reports/report_data.h"
#include "services/reports/report_model.h"

namespace tillora {

// The answer of the LAN server to a GET of the path.
using ReportFetch = std::function<ReportData(const std::string& path)>;

class ReportPieceSource final : public ReportSource {
  public:
    // The dates must be checked report dates.
    ReportPieceSource(ReportFetch fetch, std::string start, std::string end, int span_days = 7);

    std::string business_name() override;
    std::string currency() override;
    BookFigures figures() override;
    void walk(const ReportSink& sink) override;
    std::size_t cash_entries() override;
    ReportCounts counts() override;

  private:
    ReportData fetch(std::string_view piece, std::string_view start, std::string_view end) const;
    // Hands the section's rows to the sink, a piece after another in the list's order.
    template <class Section>
    void each_piece(const ReportRowSink<typename Section::Row>& sink);
    const ReportData& whole(std::string_view piece, std::optional<ReportData>& kept);

    ReportFetch m_fetch;
    std::string m_start;
    std::string m_end;
    int m_span_days;
    std::optional<ReportData> m_settings;
    std::optional<ReportData> m_figures;
    std::optional<ReportData> m_counts;
};

}  // namespace tillora
