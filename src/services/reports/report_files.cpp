/*
 * Derives a report's folder from its date and formats the current local time.
 */
#include "services/reports/report_files.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace tillora {

std::filesystem::path report_month_folder(const std::filesystem::path& reports_folder,
                                          std::string_view date) {
    // Slices by position, so the date must already be checked: characters 0 to 3 are the year, 5
    // and 6 the month.
    return reports_folder / date.substr(0, 4) / date.substr(5, 2);
}

std::string report_clock_text() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", local);
}

}  // namespace tillora
