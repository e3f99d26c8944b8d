#pragma once
// The time texts of the backup files and answers: the stamp in file names, RFC 3339 with the
// local offset or in UTC, and the plain date and time people read.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tillora {

// "2025-01-05T14-03-07": no colons, so that it can stand in a file name on every system.
std::string local_file_stamp(std::chrono::system_clock::time_point moment);

// "2025-01-05T14:03:07.123+05:00": a fraction only when the seconds are not whole (3, 6 or 9
// digits, the fewest that write it exactly), a zero offset as "+00:00".
std::string local_rfc3339(std::chrono::system_clock::time_point moment);

// "2025-01-05T09:03:07.123+00:00": as local_rfc3339, in UTC.
std::string utc_rfc3339(std::chrono::system_clock::time_point moment);

// "2025-01-05 14:03:07".
std::string local_date_time(std::chrono::system_clock::time_point moment);

// The local "HH:MM" of a moment stored as the database stamps it, in UTC: "2026-12-17 05:00:00"
// (or without its seconds) is "10:00" in Asia/Karachi. Nothing for a text of another form or a
// date that is no real date.
std::optional<std::string> local_clock_of_utc_stamp(std::string_view stamp);

}  // namespace tillora
