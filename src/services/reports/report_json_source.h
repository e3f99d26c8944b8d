#pragma once
// The report model's rows read from report data (services/reports/report_data.h), as a LAN server
// answers them or the commands gather them, each row through its record's field list. The reading
// is lenient: a missing key, a null or a value of another type takes the field's default (no
// text, 0), so report data from a LAN server can never fail a report; the sections that say so
// (orders, returns) also take money sent as numeric texts ("12.50").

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
