#include "services/lan_server/routes/report_routes.h"

#include "db/query.h"
#include "db/report_reads.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/report_data.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// The gatherers check their dates first, with the terminal's text.
template <class Gather>
LanAnswer report_answer(Gather gather) {
    try {
        return LanAnswer{200, gather().dump()};
    } catch (const CommandError& refused) {
        return error_response(400, refused.what());
    }
}

}  // namespace

LanAnswer report_day_data_route(const LanRequest& request) {
    return report_answer(
        [&] { return gather_day_report(*request.state.pool, request.captures.at(0)); });
}

LanAnswer report_range_data_route(const LanRequest& request) {
    const DateRange range = date_range_query(request);
    return report_answer(
        [&] { return gather_range_report(*request.state.pool, range.start, range.end); });
}

LanAnswer returns_in_range_route(const LanRequest& request) {
    const DateRange range = checked_date_range(request);
    return rows_answer(request, db::k_returns_in_range, {range.start, range.end});
}

LanAnswer return_summary_route(const LanRequest& request) {
    const DateRange range = checked_date_range(request);
    return json_answer(db::return_summary(*request.state.pool->acquire(), range.start, range.end));
}

LanAnswer report_history_route(const LanRequest& request) {
    return rows_answer(request, db::k_report_history);
}

LanAnswer report_last_date_route(const LanRequest& request) {
    return json_answer(query_row(request, "SELECT MAX(date) as date FROM reports"));
}

}  // namespace tillora
