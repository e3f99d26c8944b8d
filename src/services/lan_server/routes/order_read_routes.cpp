#include "services/lan_server/routes/order_read_routes.h"

#include <string>

#include "db/query.h"
#include "db/read_transaction.h"
#include "services/reports/book_figures.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/lan_server/service_refusals.h"
#include "services/sales/order_key_check.h"

namespace tillora {
namespace {

constexpr std::string_view k_order_query =
    "SELECT o.*, c.name as customer_name FROM orders o LEFT JOIN customers c ON o.customer_id = "
    "c.id WHERE o.id = ?1";

constexpr std::string_view k_lines_query =
    "SELECT s.*, i.name as item_name, i.category, i.unit_type, i.cost_price FROM sales s LEFT JOIN "
    "items i ON s.item_id = i.id WHERE s.order_id = ?1 ORDER BY s.id";

}  // namespace

LanAnswer order_get_route(const LanRequest& request) {
    return row_answer(request, k_order_query, {path_id(request)});
}

LanAnswer order_items_route(const LanRequest& request) {
    return rows_answer(request, k_lines_query, {path_id(request)});
}

LanAnswer order_with_items_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    // One snapshot: a return or an edit by another till lands wholly before or after this read.
    const db::ReadTransaction snapshot(*connection);
    json order = query_row(*connection,
                           "SELECT o.*, c.name as customer_name, c.phone as customer_phone FROM "
                           "orders o LEFT JOIN customers c ON o.customer_id = c.id WHERE o.id = ?1",
                           {id});
    if (order.is_null()) return json_answer(order);
    order["items"] = query_rows(*connection, k_lines_query, {id});
    order["taxes"] =
        query_rows(*connection, "SELECT * FROM order_taxes WHERE order_id = ?1 ORDER BY id", {id});
    return json_answer(order);
}

LanAnswer orders_by_date_route(const LanRequest& request) {
    return rows_answer(
        request,
        "SELECT o.*, c.name as customer_name FROM orders o LEFT JOIN customers c ON "
        "o.customer_id = c.id WHERE o.date = ?1 ORDER BY o.created_at DESC, o.id DESC",
        {request.captures.at(0)});
}

LanAnswer orders_range_route(const LanRequest& request) {
    const DateRange range = date_range_query(request);
    return rows_answer(
        request,
        "SELECT o.*, c.name as customer_name, c.phone as customer_phone, (SELECT COUNT(*) FROM "
        "sales s WHERE s.order_id = o.id AND s.item_discount > 0) as item_discounts_count FROM "
        "orders o LEFT JOIN customers c ON o.customer_id = c.id WHERE o.date BETWEEN ?1 AND ?2 "
        "ORDER BY o.date DESC, o.created_at DESC, o.id DESC",
        {range.start, range.end});
}

LanAnswer order_key_route(const LanRequest& request) {
    return answer_refusals([&] {
        return json_answer(
            order_stored_under_key(*request.state.pool->acquire(), request.captures.at(0)));
    });
}

// The day's orders still standing, with the day's net sales as every screen shows them.
LanAnswer orders_stats_route(const LanRequest& request) {
    const std::string& date = request.captures.at(0);
    auto connection = request.state.pool->acquire();
    db::ReadTransaction snapshot(*connection);
    json stats = db::fetch_one(
        *connection, "SELECT COUNT(*) as count FROM orders WHERE date = ?1 AND status != 'returned'",
        {date}, [](const db::Row& row) { return json{{"count", row.integer("count")}}; });
    stats["total"] = book_figures(*connection, date, date).net_sales;
    return json_answer(stats);
}

}  // namespace tillora
