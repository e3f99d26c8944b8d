#pragma once
// The one model that both report files draw: each section's rows as the typed records of
// db/records/report_records.h, handed out one at a time in the files' order (the sections of
// services/reports/report_section_list.h, the cash book as its two sides, cash in and cash out),
// and the section totals added up in that same pass. The workbook and the PDF read every figure
// from here, so they agree by construction; and as no section is ever held whole, a report of any
// length draws in bounded memory when its source streams.
//
// A source gives the rows with every number finite (a value that is not counts 0) and a text
// that was missing or of another type as no text, so the writers only choose their fallbacks.
// One model belongs to one thread; each section may be walked once.

#include <cstddef>
#include <string>

#include "services/reports/book_figures.h"
#include "services/reports/report_section_list.h"

namespace tillora {

// Where the rows come from: the report data of a LAN server or of the commands' answer, or the
// statements themselves (services/reports/report_stream.h).
class ReportSource {
  public:
    virtual ~ReportSource() = default;
    virtual std::string business_name() = 0;
    virtual std::string currency() = 0;
    // The period's money figures, as the book defines them for every screen.
    virtual BookFigures figures() = 0;
    // Hands the rows of the sink's section to it, in list order.
    virtual void walk(const ReportSink& sink) = 0;
    // Every cash entry, of whatever type.
    virtual std::size_t cash_entries() = 0;
    virtual ReportCounts counts() = 0;

    template <class Section>
    void rows(const ReportRowSink<typename Section::Row>& sink) {
        walk(report_sink<Section>(sink));
    }
    // The cash entries whose type is exactly "IN" or "OUT", in list order.
    void cash(CashSide side, const ReportRowSink<db::ReportCashRow>& sink);
};

class ReportModel {
  public:
    explicit ReportModel(ReportSource& source);

    const std::string& business_name() const { return m_business_name; }
    const std::string& currency() const { return m_currency; }
    // Net sales, tax collected, cost of goods and gross profit: the book's, not the sections'
    // sums, so a report shows what the dashboard and the sales history show.
    const BookFigures& figures() const { return m_figures; }
    // The totals of the sections walked so far.
    const ReportTotals& totals() const { return m_totals; }

    template <class Section>
    void rows(const ReportRowSink<typename Section::Row>& draw) {
        m_source.rows<Section>([&](const typename Section::Row& row) {
            Section::add(m_totals, row);
            draw(row);
        });
    }
    // One side of the cash book; the count of every entry follows.
    void cash(CashSide side, const ReportRowSink<db::ReportCashRow>& draw);

  private:
    ReportSource& m_source;
    std::string m_business_name;
    std::string m_currency;
    BookFigures m_figures;
    ReportTotals m_totals;
};

}  // namespace tillora
