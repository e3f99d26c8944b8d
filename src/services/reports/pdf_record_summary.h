#pragma once
// The record summary that closes every PDF report: a grid of figure cards, four to a row, that
// shows the report model's totals once every section is drawn (net cash flow, gross profit,
// revenue, production cost, cash in and out, new items and customers, and, when there are any, the
// tax collected and the returns).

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

// Eight cards, then "TAX COLLECTED" when the orders' tax adds up above 0 and "RETURNS / REFUNDS"
// when there is a return.
std::vector<PdfSummaryCard> pdf_summary_cards(const ReportModel& model);

// The section title and the grid; leaves the cursor 2 mm below it.
void pdf_section_summary(PdfReportLayout& layout, const ReportModel& model);

}  // namespace tillora
