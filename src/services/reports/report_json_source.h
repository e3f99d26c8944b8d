#pragma once
// The report model's rows read from report data (services/reports/report_data.h), as a LAN server
// answers them or the commands gather them, each row read leniently (report_row_reader.h), so
// report data from a LAN server can never fail a report.

#include "services/reports/report_data.h"
#include "services/reports/report_model.h"

namespace tillora {

class ReportJsonSource final : public ReportSource {
  public:
    // The report data must outlive the source.
    explicit ReportJsonSource(const ReportData& report) : m_report(report) {}

    std::string business_name() override;
    std::string currency() override;
    BookFigures figures() override;
    void walk(const ReportSink& sink) override;
    std::size_t cash_entries() override;
    ReportCounts counts() override;

  private:
    const ReportData& m_report;
};

}  // namespace tillora
