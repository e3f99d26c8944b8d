/*
 * Serves the cash book to client tills by joining request reading, entry checks and the shared
 * database functions. Listings pass checked dates to a fixed statement and stream its rows; adding
 * and editing first run the body through entry_of, and take a connection only once it has passed.
 * Refusals of input leave as exceptions, while an unknown entry on an edit is an ordinary returned
 * answer.
 */
#include "services/lan_server/routes/cash_flow_routes.h"

#include "db/reads/cash_book_links.h"
#include "db/reads/cash_reads.h"
#include "db/writes/cash_writes.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/sales/cash_entry_check.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Both the reading of the body and the check are inside the try, so a CommandError from either
// becomes a 400 with its own words. Other exceptions pass through.
CheckedCashEntry entry_of(const LanRequest& request) {
    try {
        return checked_cash_entry(db::cash_entry_input_from_json(request.body));
    } catch (const CommandError& error) {
        throw LanRefusal(error_response(400, error.what()));
    }
}

}  // namespace

LanAnswer cash_flow_by_date_route(const LanRequest& request) {
    return rows_answer(request, db::k_cash_entries_of_day, {date_capture(request)});
}

LanAnswer cash_flow_range_route(const LanRequest& request) {
    const DateRange range = checked_date_range(request);
    return rows_answer(request, db::k_cash_entries_of_range, {range.start, range.end});
}

LanAnswer cash_flow_balance_route(const LanRequest& request) {
    return json_answer(db::cash_balance(*request.state.pool->acquire()));
}

LanAnswer cash_flow_post_route(const LanRequest& request) {
    const CheckedCashEntry entry = entry_of(request);
    const db::CashEntryInput& input = entry.input;
    // `date` and `type` are dereferenced here, so entry_of must have accepted the entry first. The
    // amount comes from the checked entry, not from the raw input.
    const std::int64_t id =
        db::insert_cash_flow(*request.state.pool->acquire(), *input.date, *input.type,
                             input.category, entry.amount, input.description, db::k_drawer_method);
    return json_answer(json{{"id", id}});
}

LanAnswer cash_flow_put_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const CheckedCashEntry entry = entry_of(request);
    const db::CashEntryInput& input = entry.input;
    // Unlike the insert, the update is given no payment method.
    if (!db::update_cash_flow(*request.state.pool->acquire(), id, *input.date, *input.type,
                              input.category, entry.amount, input.description)) {
        return error_response(404, "Cash entry not found");
    }
    return success_answer();
}

LanAnswer cash_flow_delete_route(const LanRequest& request) {
    db::delete_cash_flow(*request.state.pool->acquire(), path_id(request));
    return success_answer();
}

}  // namespace tillora
