#pragma once
// The one check of a stored date: exactly "YYYY-MM-DD" with a real calendar day. A date made only
// of digits would be stored as a number by a DATE column and drop out of every date range.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tillora {

constexpr std::string_view k_invalid_date = "Date must be a real date written YYYY-MM-DD";

bool is_calendar_date(std::string_view text);
// The day of such a date; none for any other text.
std::optional<std::chrono::sys_days> calendar_day(std::string_view text);
// The day written YYYY-MM-DD.
std::string calendar_date_text(std::chrono::sys_days day);

// Throws InputRefusal(k_invalid_date) unless is_calendar_date(text).
void require_calendar_date(std::string_view text);

}  // namespace tillora
