/*
 * Holds the SELECT statements about returns and runs two reads itself. Each shared statement is a
 * function-local static, built on the first call and handed out by reference for the rest of the
 * program. The two read functions turn rows into records: one runs the shared totals statement,
 * the other keeps its own SQL over the sales rows.
 */
#include "db/reads/return_reads.h"

#include "db/query.h"

namespace tillora::db {

const std::string& returns_of_order_sql() {
    static const std::string sql =
        "SELECT r.*, GROUP_CONCAT(ri.item_name || ' x' || ri.quantity) as items_summary FROM "
        "returns r LEFT JOIN return_items ri ON r.id = ri.return_id WHERE r.order_id = ?1 GROUP BY "
        "r.id ORDER BY r.created_at DESC, r.id DESC";
    return sql;
}

const std::string& return_sql() {
    static const std::string sql = "SELECT * FROM returns WHERE id = ?1";
    return sql;
}

const std::string& return_items_sql() {
    static const std::string sql = "SELECT * FROM return_items WHERE return_id = ?1 ORDER BY id";
    return sql;
}

// Grouping is by item_id alone, so the lines of one product from several returns add up: 1 and 2
// returned give 3.0. The casts keep whole sums real.
const std::string& returned_item_totals_sql() {
    static const std::string sql =
        "SELECT ri.item_id, ri.item_name, CAST(SUM(ri.quantity) AS REAL) as returned_quantity, "
        "CAST(SUM(ri.total_amount) AS REAL) as returned_amount FROM return_items ri JOIN returns r "
        "ON ri.return_id = r.id WHERE r.order_id = ?1 GROUP BY ri.item_id ORDER BY ri.item_id";
    return sql;
}

const std::string& returned_total_sql() {
    static const std::string sql =
        "SELECT SUM(total_amount) as total_returned FROM returns WHERE order_id = ?1";
    return sql;
}

// Two scalar subqueries without an outer FROM always give exactly one row. Returns of 30 and 20 on
// an order of 80 read as 50.0 and 80.0.
const std::string& return_order_status_sql() {
    static const std::string sql =
        "SELECT CAST(COALESCE((SELECT SUM(total_amount) FROM returns WHERE order_id = ?1), 0) AS "
        "REAL) as returned_amount, CAST(COALESCE((SELECT total_amount FROM orders WHERE id = ?1), "
        "0) AS REAL) as order_total";
    return sql;
}

std::vector<ReturnedItemTotal> read_returned_item_totals(Connection& connection,
                                                         std::int64_t order_id) {
    return fetch_all(connection, returned_item_totals_sql(), {order_id},
                     returned_item_total_from_row);
}

// Lines are not summed by product, so a product sold on two lines comes back twice, unlike the
// returned totals. The aliases must match the names the lambda reads.
std::vector<SoldLine> read_sold_lines(Connection& connection, std::int64_t order_id) {
    return fetch_all(
        connection,
        "SELECT s.item_id, i.name AS item_name, s.quantity, s.total_amount FROM sales s LEFT JOIN "
        "items i ON i.id = s.item_id WHERE s.order_id = ?1 ORDER BY s.id",
        {order_id}, [](const Row& row) {
            return SoldLine{row.integer("item_id"), row.opt_text("item_name"), row.real("quantity"),
                            row.real("total_amount")};
        });
}

}  // namespace tillora::db
