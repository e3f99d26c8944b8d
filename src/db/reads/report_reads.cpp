/*
 * Builds the SQL that lists the returns of a date range and reduces the same kind of range to one
 * row of figures. The list leaves as statement text for the caller to bind and run, while the
 * summary runs at once on the caller's connection.
 */
#include "db/reads/report_reads.h"

#include "db/query.h"
#include "db/records/return_records.h"

namespace tillora::db {

// The customer comes by an outer join, so a return on an order without a customer stays, with a
// NULL name.
std::string returns_in_range_sql(ReturnsOrder order) {
    return std::string(
               "SELECT r.*, o.id as original_order_id, c.name as customer_name FROM returns r "
               "JOIN orders o ON r.order_id = o.id LEFT JOIN customers c ON o.customer_id = c.id "
               "WHERE r.return_date BETWEEN ?1 AND ?2 ORDER BY ") +
           (order == ReturnsOrder::latest_date ? "r.return_date DESC, r.created_at DESC"
                                               : "r.created_at DESC");
}

// An aggregate without GROUP BY gives one row even for an empty range, so fetch_one has its row:
// the count is 0 and the sums are NULL.
json return_summary(Connection& connection, std::string_view start, std::string_view end) {
    return return_stats_to_json(fetch_one(
        connection,
        "SELECT COUNT(*) as total_returns, SUM(total_amount) as total_refunded, SUM(CASE WHEN "
        "return_type = 'full' THEN 1 ELSE 0 END) as full_returns, SUM(CASE WHEN return_type = "
        "'partial' THEN 1 ELSE 0 END) as partial_returns FROM returns WHERE return_date BETWEEN "
        "?1 AND ?2",
        {start, end}, return_stats_from_row));
}

}  // namespace tillora::db
