/*
 * Answers client terminals' order reads by passing path captures and query values to SQL
 * statements or sales services. Where one statement is enough, the route gives it to the row
 * helpers, which run it and build the answer. Routes that combine several statements hold one
 * connection and a read transaction across them, so the parts of an answer agree. Routes that go
 * through a sales service which may refuse its arguments run inside answer_refusals.
 */
#include "services/lan_server/routes/order_read_routes.h"

#include <string>

#include "db/query.h"
#include "db/read_transaction.h"
#include "db/reads/order_reads.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/lan_server/service_refusals.h"
#include "services/reports/book_figures.h"
#include "services/sales/order_history_window.h"
#include "services/sales/order_key_check.h"

namespace tillora {

LanAnswer order_get_route(const LanRequest& request) {
    return row_answer(request, db::order_with_customer_name_sql(), {path_id(request)});
}

LanAnswer order_items_route(const LanRequest& request) {
    return rows_answer(request, db::order_items_sql(), {path_id(request)});
}

LanAnswer order_with_items_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    // Must be declared before the snapshot: locals are destroyed in reverse order, so the
    // transaction ends while its connection is still held.
    auto connection = request.state.pool->acquire();
    // One snapshot: a return or an edit by another till lands wholly before or after this read.
    const db::ReadTransaction snapshot(*connection);
    json order = query_row(*connection, db::order_sql(), {id});
    // Leave before the next assignments: writing a key into a null json turns it into an object,
    // so an unknown id would answer an order made of nothing but lines and taxes.
    if (order.is_null()) return json_answer(order);
    order["items"] = query_rows(*connection, db::order_items_sql(), {id});
    order["taxes"] = query_rows(*connection, db::order_taxes_sql(), {id});
    return json_answer(order);
}

LanAnswer orders_by_date_route(const LanRequest& request) {
    return rows_answer(request, db::order_summaries_on_sql(), {request.captures.at(0)});
}

LanAnswer orders_range_route(const LanRequest& request) {
    const DateRange range = date_range_query(request);
    return rows_answer(request, db::order_summaries_between_sql(), {range.start, range.end});
}

LanAnswer orders_window_route(const LanRequest& request) {
    // An empty value is what a terminal sends for an argument it did not have.
    const auto given = [&](std::string_view key) {
        std::optional<std::string> value = query_value(request, key);
        // From here on `customer=` and a missing `customer` are the same: both leave the filter
        // unset.
        if (value && value->empty()) value.reset();
        return value;
    };
    return answer_refusals([&] {
        // A missing start or end goes on as empty text, while the other fields stay unset; judging
        // the range is left to the window service.
        const OrderWindowRequest window{given("start").value_or(""),
                                        given("end").value_or(""),
                                        given("payment_method"),
                                        given("customer"),
                                        given("sort"),
                                        given("direction"),
                                        integer_query(request, "offset"),
                                        integer_query(request, "limit")};
        auto connection = request.state.pool->acquire();
        return LanAnswer{200, order_window_answer(*connection, window)};
    });
}

LanAnswer order_key_route(const LanRequest& request) {
    return answer_refusals([&] {
        // The acquired connection is a temporary that lives until the whole expression ends, so it
        // is held for the full lookup.
        return json_answer(
            order_stored_under_key(*request.state.pool->acquire(), request.captures.at(0)));
    });
}

// The day's orders still standing, with the day's net sales as every screen shows them.
LanAnswer orders_stats_route(const LanRequest& request) {
    const std::string& date = request.captures.at(0);
    auto connection = request.state.pool->acquire();
    // Count and total come from separate reads; without the snapshot, a sale stored between them
    // would be in the total but not in the count.
    db::ReadTransaction snapshot(*connection);
    json stats =
        db::fetch_one(*connection, db::kept_order_count_sql(), {date}, [](const db::Row& row) {
            return json{{"count", row.integer("count")}};
        });
    // The same date as both ends makes a range of one day.
    stats["total"] = book_figures(*connection, date, date).net_sales;
    return json_answer(stats);
}

}  // namespace tillora
