#include "db/return_reads.h"

#include "db/query.h"

namespace tillora::db {

std::vector<ReturnedItemTotal> read_returned_item_totals(Connection& connection, std::int64_t order_id) {
    return fetch_all(connection,
                     "SELECT ri.item_id, ri.item_name, CAST(SUM(ri.quantity) AS REAL) as returned_quantity, "
                     "CAST(SUM(ri.total_amount) AS REAL) as returned_amount FROM return_items ri JOIN returns r ON "
                     "ri.return_id = r.id WHERE r.order_id = ?1 GROUP BY ri.item_id",
                     {order_id}, returned_item_total_from_row);
}

std::map<std::int64_t, double> read_sold_quantities(Connection& connection, std::int64_t order_id) {
    std::map<std::int64_t, double> sold;
    Query query(connection,
                "SELECT item_id, CAST(SUM(quantity) AS REAL) AS sold FROM sales WHERE order_id = ?1 GROUP BY item_id",
                {order_id});
    while (query.step()) sold[query.row().integer("item_id")] = query.row().real("sold");
    return sold;
}

}  // namespace tillora::db
