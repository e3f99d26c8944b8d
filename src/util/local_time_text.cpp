/*
 * Turns clock moments into text through the C library's calendar functions. A moment is split into
 * calendar fields, in the local zone or in UTC, and strftime writes them; the RFC 3339 forms also
 * carry the part below a second and add an offset. One function starts from text instead: it
 * checks a UTC stamp, makes a moment of it and writes that moment's local clock.
 */
#include "util/local_time_text.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace tillora {
namespace {

using std::chrono::system_clock;

std::tm local_tm(system_clock::time_point moment) {
    const std::time_t whole = system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&whole, &local);
    return local;
}

// strftime returns 0 when the text does not fit, which gives an empty string here; a new format
// must stay below 64 characters.
std::string formatted(const std::tm& fields, const char* format) {
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &fields);
    return std::string(buffer, length);
}

std::string formatted(system_clock::time_point moment, const char* format) {
    return formatted(local_tm(moment), format);
}

// FIELDS as RFC 3339 with the fraction of NANOS and an offset of OFFSET_MINUTES.
std::string rfc3339(const std::tm& fields, long nanos, long offset_minutes) {
    std::string text = formatted(fields, "%Y-%m-%dT%H:%M:%S");
    // The coarsest unit that divides the nanoseconds exactly wins: 123,000,000 gives ".123" and
    // 123,400,000 gives ".123400".
    if (nanos % 1'000'000 == 0 && nanos != 0) {
        text += fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0 && nanos != 0) {
        text += fmt::format(".{:06}", nanos / 1'000);
    } else if (nanos != 0) {
        text += fmt::format(".{:09}", nanos);
    }
    // The sign is written apart from the digits, so -210 minutes becomes "-03:30" rather than a
    // minus sign on both parts.
    const long magnitude = std::labs(offset_minutes);
    return text + fmt::format("{}{:02}:{:02}", offset_minutes < 0 ? '-' : '+', magnitude / 60,
                              magnitude % 60);
}

// MOMENT's whole seconds and the nanoseconds beyond them.
std::pair<std::time_t, long> split_seconds(system_clock::time_point moment) {
    using namespace std::chrono;
    // Rounds down, not toward zero: a quarter second before the epoch is second -1 plus
    // 750,000,000 ns, so the fraction is never negative.
    const auto seconds = floor<std::chrono::seconds>(moment);
    return {system_clock::to_time_t(seconds),
            static_cast<long>(duration_cast<nanoseconds>(moment - seconds).count())};
}

}  // namespace

std::string local_file_stamp(system_clock::time_point moment) {
    return formatted(moment, "%Y-%m-%dT%H-%M-%S");
}

std::string local_date_time(system_clock::time_point moment) {
    return formatted(moment, "%Y-%m-%d %H:%M:%S");
}

std::optional<std::string> local_clock_of_utc_stamp(std::string_view stamp) {
    using namespace std::chrono;
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char rest = 0;
    // sscanf needs a terminating zero, which a string_view does not promise.
    const std::string text(stamp);
    // `rest` catches a character after the seconds: it raises the count to 7, which is refused
    // below.
    const int read = std::sscanf(text.c_str(), "%4d-%2u-%2u %2d:%2d:%2d%c", &year, &month, &day,
                                 &hour, &minute, &second, &rest);
    // sscanf alone would take one-digit fields such as "2026-1-17"; the fixed places of the
    // separators rule them out.
    const bool shape = text.size() >= 16 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
                       text[13] == ':' && (text.size() == 16 || text[16] == ':');
    if (!shape || (read != 5 && read != 6) || hour > 23 || minute > 59 || second > 59 ||
        second < 0 || hour < 0 || minute < 0) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                              std::chrono::day{day}};
    if (!date.ok()) return std::nullopt;
    // sys_days counts in UTC, so the fields are read as UTC here; the local zone comes in when the
    // moment is formatted.
    const sys_seconds moment = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
    return formatted(system_clock::time_point(moment), "%H:%M");
}

std::string local_rfc3339(system_clock::time_point moment) {
    const auto [whole, nanos] = split_seconds(moment);
    std::tm local{};
    localtime_r(&whole, &local);
    // tm_gmtoff is in seconds east of UTC: 18000 becomes 300 minutes, written "+05:00".
    return rfc3339(local, nanos, local.tm_gmtoff / 60);
}

std::string utc_rfc3339(system_clock::time_point moment) {
    const auto [whole, nanos] = split_seconds(moment);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    return rfc3339(utc, nanos, 0);
}

}  // namespace tillora
