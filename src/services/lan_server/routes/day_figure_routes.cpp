/*
 * Answers the dashboard's and sales history's figures. Each route first settles its arguments (a
 * date from the path, a checked range or today's local date) and then passes a lambda to
 * snapshot_answer, which runs it on one connection inside one read transaction.
 */
#include "services/lan_server/routes/day_figure_routes.h"

#include "db/read_transaction.h"
#include "services/reports/day_figures.h"
#include "services/lan_server/route_input.h"
#include "util/local_date.h"

namespace tillora {
namespace {

// The figures read in one read transaction, so that they never contradict each other.
template <class Read>
LanAnswer snapshot_answer(const LanRequest& request, Read read) {
    // The connection is declared before the snapshot, so it is destroyed after it: the transaction
    // ends while its connection is still held.
    auto connection = request.state.pool->acquire();
    db::ReadTransaction snapshot(*connection);
    return json_answer(read(*connection));
}

}  // namespace

LanAnswer day_figures_route(const LanRequest& request) {
    const std::string& date = date_capture(request);
    // The lambda may hold the date by reference because snapshot_answer calls it before this route
    // returns.
    return snapshot_answer(
        request, [&](db::Connection& connection) { return day_figures(connection, date); });
}

LanAnswer day_profit_route(const LanRequest& request) {
    const std::string& date = date_capture(request);
    return snapshot_answer(
        request, [&](db::Connection& connection) { return day_profit(connection, date); });
}

LanAnswer sales_figures_route(const LanRequest& request) {
    const DateRange range = checked_date_range(request);
    // A filter missing from the query is handed on as an absent value.
    const auto method = query_value(request, "payment_method");
    const auto customer = query_value(request, "customer");
    return snapshot_answer(request, [&](db::Connection& connection) {
        return sales_figures(connection, range.start, range.end, method, customer);
    });
}

LanAnswer weekly_trend_route(const LanRequest& request) {
    // Today is read once, before the snapshot, so a midnight passing during the reads does not
    // shift the trend's last date.
    const std::string today = local_date_today();
    return snapshot_answer(
        request, [&](db::Connection& connection) { return weekly_trend(connection, today); });
}

}  // namespace tillora
