/*
 * Stores a return and its lines, each as one row. Both inserts check the figures first and then
 * let insert_row build the statement from a column list that pairs record fields with row members.
 * The return goes in first, since its lines carry the id that insert_return answers.
 */
#include "db/writes/return_writes.h"

#include "db/query.h"
#include "db/records/return_records.h"
#include "db/writes/row_columns.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

constexpr auto k_return_columns =
    row_columns("returns", column(&ReturnEntry::order_id, &ReturnRow::order_id),
                column(&ReturnEntry::return_date, &ReturnRow::return_date),
                column(&ReturnEntry::return_type, &ReturnRow::return_type),
                column(&ReturnEntry::total_amount, &ReturnRow::total_amount),
                column(&ReturnEntry::reason, &ReturnRow::reason),
                column(&ReturnEntry::notes, &ReturnRow::notes));

constexpr auto k_return_item_columns =
    row_columns("return_items", column(&ReturnItem::return_id, &ReturnItemRow::return_id),
                column(&ReturnItem::item_id, &ReturnItemRow::item_id),
                column(&ReturnItem::item_name, &ReturnItemRow::item_name),
                column(&ReturnItem::quantity, &ReturnItemRow::quantity),
                column(&ReturnItem::unit_price, &ReturnItemRow::unit_price),
                column(&ReturnItem::total_amount, &ReturnItemRow::total_amount));

}  // namespace

std::int64_t insert_return(Connection& connection, const ReturnRow& entry) {
    require_storable({entry.total_amount});
    insert_row(connection, k_return_columns, entry);
    // Reads the connection's latest insert id, so no other insert may come between.
    return last_insert_id(connection);
}

void insert_return_item(Connection& connection, const ReturnItemRow& item) {
    // Two calls because the refusals differ; a line with both figures too large is refused for its
    // quantity.
    require_storable({item.quantity}, k_quantity_too_large);
    require_storable({item.unit_price, item.total_amount});
    insert_row(connection, k_return_item_columns, item);
}

}  // namespace tillora::db
