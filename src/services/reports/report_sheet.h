#pragma once
// The one worksheet of an Excel report: a header block, then the sections items, customers,
// production, sales, orders, returns, cash flow and the record summary, every cell at its fixed
// place, drawn from the report model as it walks its sections. Rows are written strictly
// top-down, as the writer's constant-memory mode needs, so the sheet holds no section whole.

#include <xlsxwriter.h>

#include <string>

#include "services/reports/report_model.h"

namespace tillora {

struct ReportSheetHead {
    std::string title;      // "DAILY BUSINESS REPORT"
    std::string date_line;  // "Date: 2024-05-17"
    std::string generated;  // the local date and time of writing, "%Y-%m-%d %H:%M:%S"
};

// The workbook's formats: Bold, Header (bold on a solid E5E7EB fill) and Money (the number
// format "#,##0.00").
struct ReportFormats {
    lxw_format* bold = nullptr;
    lxw_format* header = nullptr;
    lxw_format* money = nullptr;
};

// The most rows a worksheet holds.
constexpr std::size_t k_sheet_rows = 1'048'576;

// The rows the sheet of a report with these counts takes, header to footer; one more than it
// takes when the orders' tax adds up to 0 (that line is then left out).
std::size_t report_sheet_rows(const ReportCounts& counts);

// Throws CommandError with the writer's message when a cell cannot be written.
void build_report_sheet(lxw_worksheet* sheet, const ReportFormats& formats,
                        const ReportSheetHead& head, ReportModel& model);

void set_report_column_widths(lxw_worksheet* sheet);

}  // namespace tillora
