#pragma once
// The year and month folder names of a report's date: "YYYY-MM-DD" (month and day of one or two
// digits), or an RFC 3339 date and time, whose UTC date counts.

#include <optional>
#include <string>
#include <string_view>

namespace tillora {

struct YearMonthNames {
    std::string year;   // "2024"
    std::string month;  // "03"
};

std::optional<YearMonthNames> report_date_folders(std::string_view date);

}  // namespace tillora
