#pragma once
// The report routes: a client till writes its report files from this terminal's report data,
// and reads the returns of a range and the history of the day reports, through the terminal's
// own gatherers and reads. Every date is a real YYYY-MM-DD date (400 otherwise) and is only ever
// bound to a statement, never made part of a path.
//
// Where they differ from the returns commands: a date that is not a real date is refused, where
// the commands just find nothing; the returns of a range come latest date first, where the
// command lists the newest entered first; and a range without returns has refunded 0, where the
// command answers null.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/reports/data/{date} and /api/reports/data/range?start&end: the report data object;
// with &piece=KEY one piece of the range (services/reports/report_data.h).
LanAnswer report_day_data_route(const LanRequest& request);
LanAnswer report_range_data_route(const LanRequest& request);
// GET /api/returns/report and /api/returns/range?start&end (one list), /api/returns/summary.
LanAnswer returns_in_range_route(const LanRequest& request);
LanAnswer return_summary_route(const LanRequest& request);
// GET /api/reports/history and /api/reports/last-date ({"date"}, null without reports).
LanAnswer report_history_route(const LanRequest& request);
LanAnswer report_last_date_route(const LanRequest& request);

}  // namespace tillora
