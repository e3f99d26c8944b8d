/*
 * Condenses a date range's returns into one aggregate row and gives it as JSON.
 */
#include "db/report_reads.h"

#include "db/query.h"
#include "db/records/return_records.h"

namespace tillora::db {

// With no GROUP BY, an empty range still yields one row: a COUNT of 0 and NULL sums.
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
