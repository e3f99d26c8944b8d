#pragma once
// The one check of a stored date: exactly "YYYY-MM-DD" with a real calendar day. A date made only
// of digits would be stored as a number by a DATE column and drop out of every date range.

#include <string_view>

namespace tillora {

constexpr std::string_view k_invalid_date = "Date must be a real date written YYYY-MM-DD";

bool is_calendar_date(std::string_view text);

// Throws CommandError(k_invalid_date) unless is_calendar_date(text).
void require_calendar_date(std::string_view text);

}  // namespace tillora
