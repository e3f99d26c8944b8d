/*
 * Answers reads of sale entries, each with one statement whose values come from the path or the
 * query string. The values are handed over as parameters, apart from the SQL text.
 */
#include "services/lan_server/routes/sale_read_routes.h"

#include "db/reads/sale_reads.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {

LanAnswer sales_by_date_route(const LanRequest& request) {
    return rows_answer(request, db::sale_entries_on_sql(), {request.captures.at(0)});
}

LanAnswer sales_range_route(const LanRequest& request) {
    // The range is read before rows_answer is called, with its start first, matching the order of
    // the parameters.
    const DateRange range = date_range_query(request);
    return rows_answer(request, db::sale_entries_between_sql(), {range.start, range.end});
}

LanAnswer sale_get_route(const LanRequest& request) {
    return row_answer(request, db::sale_entry_sql(), {path_id(request)});
}

LanAnswer sales_last_id_route(const LanRequest& request) {
    // Without a value the answer is 0, so the client always gets a number.
    return json_answer(
        json{{"lastId", query_integer(request, db::last_sale_id_sql()).value_or(0)}});
}

}  // namespace tillora
