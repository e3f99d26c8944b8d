#pragma once
// The reads behind the reports shared by the terminal's commands and the LAN routes: the returns
// of a range of business dates with their figures, and the history of the day reports.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora::db {

// How a list of the returns of a range comes: the terminal's own list newest entered first, the
// LAN server's latest business date first (a return entered later may be of an earlier day).
enum class ReturnsOrder { newest_entered, latest_date };

// The returns dated in ?1..?2 (inclusive), each with its order's id and customer, in that order.
std::string returns_in_range_sql(ReturnsOrder order);

// The day reports, latest date first, at most ?1 of them: the history page shows the last
// hundred, while the LAN server answers every row.
inline constexpr std::string_view k_report_history =
    "SELECT id, date, file_path, uploaded_to_drive, created_at FROM reports ORDER BY date DESC "
    "LIMIT ?1";
inline constexpr std::int64_t k_report_history_shown = 100;
inline constexpr std::int64_t k_every_row = -1;  // SQLite reads a negative LIMIT as none

// The latest date a day report was made for, as {date} (null when none was).
inline constexpr std::string_view k_last_report_date = "SELECT MAX(date) as date FROM reports";

// The day reports written to a file and not yet uploaded to Google Drive: id, file_path, date.
inline constexpr std::string_view k_reports_to_upload =
    "SELECT id, file_path, date FROM reports WHERE uploaded_to_drive = 0 AND file_path IS NOT NULL";

// {full_returns, partial_returns, total_refunded, total_returns} of the returns dated in the range.
json return_summary(Connection& connection, std::string_view start, std::string_view end);

}  // namespace tillora::db
