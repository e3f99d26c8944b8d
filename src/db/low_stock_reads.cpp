/*
 * Reads the low-stock products as a whole list or as a head with a count. Both the list and the
 * count are built on one FROM and WHERE text, so a change to the rule reaches them together.
 */
#include "db/low_stock_reads.h"

#include <string>

#include "db/query.h"
#include "db/read_transaction.h"

namespace tillora::db {
namespace {

// Products without a stock row sort first (their stored quantity is NULL); a NULL threshold never
// counts as low.
constexpr std::string_view k_low_stock_from =
    " FROM items i LEFT JOIN stock s ON i.id = s.item_id WHERE i.status = 'active' AND "
    "COALESCE(s.current_quantity, 0.0) <= i.low_stock_threshold";

// The tail follows ORDER BY, so a LIMIT there cuts the sorted list and keeps the lowest stock.
std::string low_stock_list_sql(std::string_view tail) {
    return "SELECT i.*, COALESCE(s.current_quantity, 0.0) as current_quantity" +
           std::string(k_low_stock_from) + " ORDER BY s.current_quantity ASC" + std::string(tail);
}

}  // namespace

std::vector<ItemStock> read_low_stock(Connection& connection) {
    static const std::string sql = low_stock_list_sql("");
    return fetch_all(connection, sql, {}, item_stock_from_row);
}

json read_low_stock_head(Connection& connection, std::int64_t limit) {
    static const std::string head_sql = low_stock_list_sql(" LIMIT ?1");
    static const std::string count_sql = "SELECT COUNT(*)" + std::string(k_low_stock_from);
    // Must stay open over both reads: a sale stored between them could otherwise give a count that
    // does not fit the items. With 12 low products and a limit of 5, the answer holds 5 items and
    // count 12.
    ReadTransaction snapshot(connection);
    // SQLite takes a negative limit as no limit, which would return the whole list.
    const auto items = fetch_all(connection, head_sql, {limit}, item_stock_from_row);
    const auto count =
        fetch_one(connection, count_sql, {}, [](const Row& row) { return row.integer_at(0); });
    return json{{"items", records_to_json(items)}, {"count", count}};
}

}  // namespace tillora::db
