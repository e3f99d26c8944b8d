#include "db/writes/return_writes.h"

#include "db/query.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {

std::int64_t insert_return(Connection& connection, const ReturnRow& entry) {
    require_storable({entry.total_amount});
    execute(connection,
            "INSERT INTO returns (order_id, return_date, return_type, total_amount, reason, notes) VALUES (?1, ?2, "
            "?3, ?4, ?5, ?6)",
            {entry.order_id, entry.return_date, entry.return_type, entry.total_amount, entry.reason, entry.notes});
    return last_insert_id(connection);
}

void insert_return_item(Connection& connection, const ReturnItemRow& item) {
    require_storable({item.quantity}, k_quantity_too_large);
    require_storable({item.unit_price, item.total_amount});
    execute(connection,
            "INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, total_amount) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6)",
            {item.return_id, item.item_id, item.item_name, item.quantity, item.unit_price, item.total_amount});
}

}  // namespace tillora::db
