#pragma once
// The report model's rows straight from the database, a row at a time from each section's
// statement to the file being written, so a report of any range draws in bounded memory. The
// stream holds one pooled connection in a read transaction from construction to destruction, so
// every section and count sees the same snapshot. One thread; each section is walked once.

#include "db/pool.h"
#include "db/read_transaction.h"
#include "services/reports/report_model.h"
#include "services/reports/report_sections.h"

namespace tillora {

class ReportStream final : public ReportSource {
  public:
    // The period's dates must be checked report dates that outlive the stream.
    ReportStream(db::DbPool& pool, ReportPeriod period);

    std::string business_name() override;
    std::string currency() override;
    BookFigures figures() override;
    void walk(const ReportSink& sink) override;
    std::size_t cash_entries() override;
    ReportCounts counts() override;

  private:
    db::PooledConnection m_connection;
    db::ReadTransaction m_snapshot;
    ReportSections m_sections;
    ordered_json m_settings;
};

}  // namespace tillora
