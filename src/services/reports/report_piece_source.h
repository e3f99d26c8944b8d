#pragma once
// A client terminal's report model rows for a date range, fetched from its LAN server one piece
// at a time: the settings, the figures and the counts each as a small object, and each list as
// its own answer, read a row at a time as it arrives and handed to the report's writer, so that
// a range of any length draws in bounded memory on both terminals. The pieces are separate
// answers: a sale written during the fetch may show in one section and not in another.
//
// An answer that ends before its list is closed, or that is not the JSON it should be, ends the
// report with an error: a cut answer never draws as a shorter report.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/reports/report_data.h"
#include "services/reports/report_model.h"

namespace tillora {

// Hands the LAN server's answer to a GET of the path to `part` as it arrives; throws
// CommandError when the answer is no success or does not arrive whole.
using ReportFetch = std::function<void(const std::string& path,
                                       const std::function<void(std::string_view part)>& part)>;

class ReportPieceSource final : public ReportSource {
  public:
    // The dates must be checked report dates.
    ReportPieceSource(ReportFetch fetch, std::string start, std::string end);

    std::string business_name() override;
    std::string currency() override;
    BookFigures figures() override;
    void walk(const ReportSink& sink) override;
    std::size_t cash_entries() override;
    ReportCounts counts() override;

  private:
    std::string path(std::string_view piece) const;
    // Hands the section's list to the sink a row at a time, as the rows arrive.
    template <class Section>
    void list(const ReportRowSink<typename Section::Row>& sink);
    const ReportData& whole(std::string_view piece, std::optional<ReportData>& kept);

    ReportFetch m_fetch;
    std::string m_start;
    std::string m_end;
    std::optional<ReportData> m_settings;
    std::optional<ReportData> m_figures;
    std::optional<ReportData> m_counts;
};

}  // namespace tillora
