#include "services/lan_server/routes/sale_read_routes.h"

#include <string>

#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {
namespace {

std::string entries_query(std::string_view filter) {
    return "SELECT s.*, i.name as item_name, i.category, c.name as customer_name FROM sales s LEFT "
           "JOIN items i ON s.item_id = i.id LEFT JOIN customers c ON s.customer_id = c.id " +
           std::string(filter);
}

}  // namespace

LanAnswer sales_by_date_route(const LanRequest& request) {
    return rows_answer(request,
                       entries_query("WHERE s.date = ?1 ORDER BY s.created_at DESC, s.id DESC"),
                       {request.captures.at(0)});
}

LanAnswer sales_range_route(const LanRequest& request) {
    const DateRange range = date_range_query(request);
    return rows_answer(request,
                       entries_query("WHERE s.date BETWEEN ?1 AND ?2 ORDER BY s.date DESC, "
                                     "s.created_at DESC, s.id DESC"),
                       {range.start, range.end});
}

LanAnswer sale_get_route(const LanRequest& request) {
    return row_answer(request, entries_query("WHERE s.id = ?1"), {path_id(request)});
}

LanAnswer sales_last_id_route(const LanRequest& request) {
    return json_answer(
        json{{"lastId", query_integer(request, "SELECT MAX(id) FROM sales").value_or(0)}});
}

}  // namespace tillora
