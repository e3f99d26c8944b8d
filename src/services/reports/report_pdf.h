#pragma once
// The PDF report files: a day's or a date range's report data drawn on A4 landscape pages (the
// header, the sections items, customers, production, sales, orders, returns, cash flow, the record
// summary, and the footer) under the reports folder, in the folders of the report's year and month
// (a range by its start date): Business_Report_{date}.pdf, Business_Report_{start}_to_{end}.pdf.
//
// Both draw the report model (services/reports/report_model.h) section by section from a source,
// which is walked once: the statements streamed, or report data (report_json_source.h, read
// leniently, so data from a LAN server can never fail a report). The file is replaced whole: it is
// written to a temporary file beside it and renamed. Any thread; calls share nothing.
//
// With a `progress`, each finished page is counted there, and a cancelled report stops at its next
// page with ReportCancelled (report_jobs.h), leaving neither the file nor its temporary file.
// Reports are drawn with their texts' clusters; bare glyphs (pdf_canvas.h) are the benchmarks'.

#include <filesystem>
#include <string_view>

#include "services/reports/pdf_canvas.h"
#include "services/reports/report_jobs.h"
#include "services/reports/report_model.h"

namespace tillora {

// The written file's path. Throws CommandError for a date that is not YYYY-MM-DD, and with the
// system's text when a folder or the file cannot be written.
std::filesystem::path write_day_pdf(const std::filesystem::path& reports_folder,
                                    std::string_view date, ReportSource& source,
                                    ReportProgress* progress = nullptr,
                                    PdfGlyphs glyphs = PdfGlyphs::with_text);
std::filesystem::path write_range_pdf(const std::filesystem::path& reports_folder,
                                      std::string_view start, std::string_view end,
                                      ReportSource& source, ReportProgress* progress = nullptr,
                                      PdfGlyphs glyphs = PdfGlyphs::with_text);

}  // namespace tillora
