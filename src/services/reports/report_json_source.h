#pragma once
// The report model's rows read from report data (services/reports/report_data.h), as a LAN server
// answers them or the commands gather them. The reading is lenient: a missing key, a null or a
// value of another type takes the field's default (no text, 0), so report data from a LAN server
// can never fail a report; orders and returns also take money sent as numeric texts ("12.50").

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
    void items(const ReportRowSink<db::ReportItemRow>& sink) override;
    void customers(const ReportRowSink<db::ReportCustomerRow>& sink) override;
    void production(const ReportRowSink<db::ReportProductionRow>& sink) override;
    void sales(const ReportRowSink<db::ReportSaleRow>& sink) override;
    void orders(const ReportRowSink<db::ReportOrderRow>& sink) override;
    void returns(const ReportRowSink<db::ReportReturnRow>& sink) override;
    void cash(CashSide side, const ReportRowSink<db::ReportCashRow>& sink) override;
    std::size_t cash_entries() override;
    ReportCounts counts() override;

  private:
    const ReportData& m_report;
};

}  // namespace tillora
