#include "services/lan_server/routes/report_routes.h"

#include "db/query.h"
#include "db/reads/report_reads.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/lan_server/service_refusals.h"
#include "services/reports/report_data.h"

namespace tillora {

// The gatherers refuse a bad date with the terminal's text (400); a failing read answers 500.
LanAnswer report_day_data_route(const LanRequest& request) {
    return answer_refusals([&] {
        return LanAnswer{200, gather_day_report_text(*request.state.pool, request.captures.at(0))};
    });
}

// Without a piece the whole range answers at once, as older client terminals ask for it. A piece
// is written as it is read, after its dates and name were checked: a read that fails part-way
// cuts the answer short.
LanAnswer report_range_data_route(const LanRequest& request) {
    const DateRange range = date_range_query(request);
    const std::optional<std::string> piece = query_value(request, "piece");
    return answer_refusals([&] {
        db::DbPool& pool = *request.state.pool;
        if (!piece) return LanAnswer{200, gather_range_report_text(pool, range.start, range.end)};
        require_report_date(range.start);
        require_report_date(range.end);
        require_report_piece(*piece);
        LanAnswer answer;
        answer.streamed_body = [pool = request.state.pool, range,
                                piece = *piece](const LanBodyWrite& write) {
            write_range_piece(*pool, range.start, range.end, piece, write);
        };
        return answer;
    });
}

LanAnswer returns_in_range_route(const LanRequest& request) {
    const DateRange range = checked_date_range(request);
    return rows_answer(request, db::returns_in_range_sql(db::ReturnsOrder::latest_date),
                       {range.start, range.end});
}

// A range without returns has refunded 0 here, where the terminal's own command answers null.
LanAnswer return_summary_route(const LanRequest& request) {
    const DateRange range = checked_date_range(request);
    json summary = db::return_summary(*request.state.pool->acquire(), range.start, range.end);
    if (summary["total_refunded"].is_null()) summary["total_refunded"] = 0.0;
    return json_answer(summary);
}

LanAnswer report_history_route(const LanRequest& request) {
    return rows_answer(request, db::k_report_history, {db::k_every_row});
}

LanAnswer report_last_date_route(const LanRequest& request) {
    return row_answer(request, db::k_last_report_date);
}

}  // namespace tillora
