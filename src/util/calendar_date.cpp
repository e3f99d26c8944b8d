/*
 * Converts between date text and a day count, with calendar_day as the single parser that the
 * yes-or-no check and the throwing check both rest on. A text passes a shape check, then a digit
 * check, then a calendar check, and each step relies on the one before.
 */
#include "util/calendar_date.h"

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "util/command_error.h"

namespace tillora {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The caller has already checked that these places hold digits; at most four are read, so the int
// cannot overflow.
int number_at(std::string_view text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

std::optional<std::chrono::sys_days> calendar_day(std::string_view text) {
    // The size test comes first because the fixed positions read afterwards exist only in a text
    // of ten characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!is_digit(text[i])) return std::nullopt;
    }
    const std::chrono::year_month_day date{
        std::chrono::year(number_at(text, 0, 4)),
        std::chrono::month(static_cast<unsigned>(number_at(text, 5, 2))),
        std::chrono::day(static_cast<unsigned>(number_at(text, 8, 2)))};
    // "2023-02-29" has the right shape but fails here. Without this test the conversion below
    // would roll it over to 1 March.
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date);
}

bool is_calendar_date(std::string_view text) { return calendar_day(text).has_value(); }

std::string calendar_date_text(std::chrono::sys_days day) {
    const std::chrono::year_month_day date(day);
    // Years 0 to 9999 give text that calendar_day reads back; a later year takes more than four
    // digits and would be refused.
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

void require_calendar_date(std::string_view text) {
    if (!is_calendar_date(text)) throw InputRefusal(std::string(k_invalid_date));
}

}  // namespace tillora
