/*
 * Writes day and range workbooks and PDFs from a ReportData value by wrapping it in a
 * ReportJsonSource and handing that to the overload of the same name that takes a source.
 */
#include "support/report_json_files.h"

#include "services/reports/report_json_source.h"

namespace tillora {

namespace fs = std::filesystem;

fs::path write_day_excel(const fs::path& reports_folder, std::string_view date,
                         const ReportData& report) {
    // The source lives only for this call. Passing it instead of the report is what selects the
    // other overload; passing the report would call this function again.
    ReportJsonSource source(report);
    return write_day_excel(reports_folder, date, source);
}

fs::path write_range_excel(const fs::path& reports_folder, std::string_view start,
                           std::string_view end, const ReportData& report) {
    ReportJsonSource source(report);
    return write_range_excel(reports_folder, start, end, source);
}

fs::path write_day_pdf(const fs::path& reports_folder, std::string_view date,
                       const ReportData& report) {
    ReportJsonSource source(report);
    return write_day_pdf(reports_folder, date, source);
}

fs::path write_range_pdf(const fs::path& reports_folder, std::string_view start,
                         std::string_view end, const ReportData& report) {
    ReportJsonSource source(report);
    return write_range_pdf(reports_folder, start, end, source);
}

}  // namespace tillora
