/*
 * Turns the text of a report's date into a zero-padded year and month. The whole text is first
 * tried as a plain date, and only when that fails or leaves characters over is it read again from
 * the start as a date and time with an offset. The small readers share a position that moves past
 * what they accept, so their calls must follow the order of the text. A reader that finds
 * something else gives nothing, and that ends the attempt.
 */
#include "services/gdrive/report_date_folders.h"

#include <fmt/format.h>

#include <cctype>
#include <chrono>

namespace tillora {
namespace {

namespace chr = std::chrono;

// Reads 1 to `most` digits at `at`, moving `at` past them.
std::optional<int> read_number(std::string_view text, size_t& at, size_t least, size_t most) {
    // `most` ends the scan without refusing a longer run: with `most` 2, "123" gives 12 and leaves
    // the "3" for the next check to reject.
    size_t end = at;
    while (end < text.size() && end - at < most &&
           std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    if (end - at < least) return std::nullopt;
    int value = 0;
    for (size_t i = at; i < end; ++i) value = value * 10 + (text[i] - '0');
    at = end;
    return value;
}

bool expect(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// "Y-M-D" at the start of the text, with `at` moved past it.
std::optional<chr::year_month_day> read_date(std::string_view text, size_t& at, size_t least) {
    const auto year = read_number(text, at, 4, 4);
    if (!year || !expect(text, at, '-')) return std::nullopt;
    const auto month = read_number(text, at, least, 2);
    if (!month || !expect(text, at, '-')) return std::nullopt;
    const auto day = read_number(text, at, least, 2);
    if (!day) return std::nullopt;
    const chr::year_month_day date{chr::year(*year), chr::month(static_cast<unsigned>(*month)),
                                   chr::day(static_cast<unsigned>(*day))};
    // Refuses days the calendar lacks, such as 2023-02-29 or month 13, which pass the digit
    // checks.
    if (!date.ok()) return std::nullopt;
    return date;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The UTC date of an RFC 3339 date and time.
std::optional<chr::year_month_day> read_date_time(std::string_view text) {
    size_t at = 0;
    const auto date = read_date(text, at, 2);
    if (!date || at >= text.size()) return std::nullopt;
    if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
    ++at;
    const auto hour = read_number(text, at, 2, 2);
    if (!hour || !expect(text, at, ':')) return std::nullopt;
    const auto minute = read_number(text, at, 2, 2);
    if (!minute || !expect(text, at, ':')) return std::nullopt;
    const auto second = read_number(text, at, 2, 2);
    // Second 60 is let through for leap seconds.
    if (!second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!read_number(text, at, 1, 64)) return std::nullopt;
    }
    const std::string_view offset = text.substr(at);
    int offset_minutes = 0;
    if (offset == "Z" || offset == "z" || equals_ignoring_case(offset, "UTC")) {
        offset_minutes = 0;
    } else {
        // A time without an offset is refused, since its UTC date could not be told.
        if (offset.empty() || (offset[0] != '+' && offset[0] != '-')) return std::nullopt;
        size_t pos = 1;
        const auto hours = read_number(offset, pos, 2, 2);
        if (!hours || !expect(offset, pos, ':')) return std::nullopt;
        const auto minutes = read_number(offset, pos, 2, 2);
        if (!minutes || pos != offset.size() || *hours > 23 || *minutes > 59) return std::nullopt;
        offset_minutes = (offset[0] == '-' ? -1 : 1) * (*hours * 60 + *minutes);
    }
    // For "2024-03-01T00:30:00+02:00", 00:30 less 120 minutes is 22:30 on 29 February, so the
    // month is "02". Seconds are left out because they cannot move a whole-minute time to another
    // day.
    const auto local = chr::sys_days(*date) + chr::hours(*hour) + chr::minutes(*minute);
    return chr::year_month_day(chr::floor<chr::days>(local - chr::minutes(offset_minutes)));
}

}  // namespace

std::optional<YearMonthNames> report_date_folders(std::string_view date) {
    size_t at = 0;
    auto day = read_date(date, at, 1);
    // "2024-03-05T10:00:00Z" reads well as a date but stops at position 10, so it goes on to the
    // second reading.
    if (!day || at != date.size()) day = read_date_time(date);
    if (!day) return std::nullopt;
    return YearMonthNames{fmt::format("{:04}", static_cast<int>(day->year())),
                          fmt::format("{:02}", static_cast<unsigned>(day->month()))};
}

}  // namespace tillora
