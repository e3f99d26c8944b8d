/*
 * Reads an order's sale lines one by one and its returned goods summed per product, both carrying
 * item_id so that they can be matched.
 */
#include "db/return_reads.h"

#include "db/query.h"

namespace tillora::db {

// Returns of 2 and 1.5 of one product give 3.5. The casts keep the sums REAL, the only class
// Row::real accepts.
std::vector<ReturnedItemTotal> read_returned_item_totals(Connection& connection,
                                                         std::int64_t order_id) {
    return fetch_all(
        connection,
        "SELECT ri.item_id, ri.item_name, CAST(SUM(ri.quantity) AS REAL) as returned_quantity, "
        "CAST(SUM(ri.total_amount) AS REAL) as returned_amount FROM return_items ri JOIN returns r "
        "ON "
        "ri.return_id = r.id WHERE r.order_id = ?1 GROUP BY ri.item_id",
        {order_id}, returned_item_total_from_row);
}

std::vector<SoldLine> read_sold_lines(Connection& connection, std::int64_t order_id) {
    return fetch_all(
        connection,
        "SELECT s.item_id, i.name AS item_name, s.quantity, s.total_amount FROM sales s LEFT JOIN "
        "items i ON i.id = s.item_id WHERE s.order_id = ?1 ORDER BY s.id",
        {order_id}, [](const Row& row) {
            // item_name is optional because the LEFT JOIN gives NULL for a missing product.
            return SoldLine{row.integer("item_id"), row.opt_text("item_name"),
                            row.real("quantity"), row.real("total_amount")};
        });
}

}  // namespace tillora::db
