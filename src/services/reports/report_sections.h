#pragma once
// The section statements of the report data, read a row at a time: the one place that knows what
// each section lists and in which order, for the gathered report data (report_data.h) and for the
// report files streamed straight from the database (report_stream.h). The caller holds a read
// transaction on the connection, so that every section sees the same snapshot; the first failing
// statement throws the database layer's error.

#include <cstddef>
#include <string_view>

#include "db/connection.h"
#include "services/reports/report_model.h"
#include "util/json_writer.h"

namespace tillora {

// The days a report covers: one date (start == end) or an inclusive range. Items and customers
// count by the UTC date of their creation, the other sections by their business date. A day lists
// newest first by creation time; a range lists production, sales, cash and orders by date, newest
// first, then by creation time.
struct ReportPeriod {
    bool range = false;
    std::string_view start;
    std::string_view end;
};

class ReportSections {
  public:
    // The connection must outlive the sections.
    ReportSections(db::Connection& connection, ReportPeriod period)
        : m_connection(connection), m_period(period) {}

    // Hands the rows of the sink's section to it: each return with the sum of its lines and the
    // tax part of its refund, every cash entry whatever its type.
    void walk(const ReportSink& sink);
    template <class Section>
    void rows(const ReportRowSink<typename Section::Row>& sink) {
        walk(report_sink<Section>(sink));
    }
    std::size_t cash_entries();
    ReportCounts counts();
    BookFigures figures();
    // The settings row without its PIN hash; an empty object without the row.
    ordered_json settings();

  private:
    db::Connection& m_connection;
    ReportPeriod m_period;
};

}  // namespace tillora
