#pragma once
// What the Excel and the PDF report files share: the folder of a report and the clock text printed
// in it.

#include <filesystem>
#include <string>
#include <string_view>

namespace tillora {

// The year and month folders of a checked report date below the reports folder
// ("2024-05-17": reports/2024/05).
std::filesystem::path report_month_folder(const std::filesystem::path& reports_folder,
                                          std::string_view date);

// The local date and time now, "%Y-%m-%d %H:%M:%S".
std::string report_clock_text();

}  // namespace tillora
