#pragma once
// The reads behind the reports shared by the terminal's commands and the LAN routes: the returns
// of a range of business dates with their figures, and the history of the day reports.

#include <string_view>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora::db {

// The returns dated in ?1..?2 (inclusive), newest first, each with its order's id and customer.
inline constexpr std::string_view k_returns_in_range =
    "SELECT r.*, o.id as original_order_id, c.name as customer_name FROM returns r JOIN orders o "
    "ON r.order_id = o.id LEFT JOIN customers c ON o.customer_id = c.id WHERE r.return_date "
    "BETWEEN ?1 AND ?2 ORDER BY r.created_at DESC";

// The last hundred day reports, latest date first.
inline constexpr std::string_view k_report_history =
    "SELECT id, date, file_path, uploaded_to_drive, created_at FROM reports ORDER BY date DESC "
    "LIMIT 100";

// {full_returns, partial_returns, total_refunded, total_returns} of the returns dated in the range.
json return_summary(Connection& connection, std::string_view start, std::string_view end);

}  // namespace tillora::db
