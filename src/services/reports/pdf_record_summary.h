#pragma once
// The record summary that closes every PDF report: a grid of figure cards, five to a row, that
// shows the book's money figures (net sales, tax collected, cost of goods, gross profit) and the
// report model's totals once every section is drawn (net cash flow, production cost, cash in and
// out, new items and customers, and, when there are any, the returns).

#include <string>
#include <vector>

#include "services/reports/pdf_report_layout.h"
#include "services/reports/report_model.h"

namespace tillora {

struct PdfSummaryCard {
    std::string title;
    std::string value;
    std::string note;  // may be empty
};

// Ten cards, then "RETURNS / REFUNDS" when there is a return.
std::vector<PdfSummaryCard> pdf_summary_cards(const ReportModel& model);

// The section title and the grid; leaves the cursor 2 mm below it.
void pdf_section_summary(PdfReportLayout& layout, const ReportModel& model);

}  // namespace tillora
