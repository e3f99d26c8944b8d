#pragma once
// Test support: the report files written from a report data value (a fixture, or what a LAN server
// answers), through the same lenient source a client terminal draws its server's data with.

#include <filesystem>
#include <string_view>

#include "services/reports/report_data.h"
#include "services/reports/report_pdf.h"
#include "services/reports/report_workbook.h"

namespace tillora {

std::filesystem::path write_day_excel(const std::filesystem::path& reports_folder,
                                      std::string_view date, const ReportData& report);
std::filesystem::path write_range_excel(const std::filesystem::path& reports_folder,
                                        std::string_view start, std::string_view end,
                                        const ReportData& report);
std::filesystem::path write_day_pdf(const std::filesystem::path& reports_folder,
                                    std::string_view date, const ReportData& report);
std::filesystem::path write_range_pdf(const std::filesystem::path& reports_folder,
                                      std::string_view start, std::string_view end,
                                      const ReportData& report);

}  // namespace tillora
