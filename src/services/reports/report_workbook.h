#pragma once
// The Excel report files: one worksheet (services/reports/report_sheet.h) in a workbook under the reports
// folder, in the folders of the report's year and month (a range by its start date):
// Business_Report_{date}.xlsx, Business_Report_{start}_to_{end}.xlsx. The dates are checked
// report dates (services/reports/report_data.h), so they make plain folder and file names.
//
// The file is replaced whole: the workbook is written to a temporary file beside it and renamed,
// so a reader, a failure or a second writer of the same report never leaves a part of a file.
// Numbers are written in the "C" notation whatever the process locale (the shell's locale may use
// a decimal comma, which would make the file invalid). Any thread; calls share nothing.

#include <filesystem>
#include <string_view>

#include "services/reports/report_model.h"

namespace tillora {

// The written file's path. Throws CommandError with the system's or the writer's message, and
// before any row is read or any file made, when the sheet would take more rows than a worksheet
// holds: "The report of 2025-01-01 to 2025-12-31 has 1100036 rows, more than the 1048576 rows a
// worksheet holds. Choose a shorter range, or make the PDF report of this range."
// The report model's source is walked once.
std::filesystem::path write_day_excel(const std::filesystem::path& reports_folder,
                                      std::string_view date, ReportSource& source);
std::filesystem::path write_range_excel(const std::filesystem::path& reports_folder,
                                        std::string_view start, std::string_view end,
                                        ReportSource& source);

}  // namespace tillora
