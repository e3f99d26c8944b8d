#include "db/writes/production_writes.h"

#include "db/query.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {

std::int64_t insert_production(Connection& connection, const ProductionRow& entry) {
    require_storable({entry.quantity, entry.total_cost}, k_quantity_too_large);
    execute(connection,
            "INSERT INTO production (item_id, date, quantity, total_cost, notes) VALUES (?1, ?2, ?3, ?4, ?5)",
            {entry.item_id, entry.date, entry.quantity, entry.total_cost, entry.notes});
    return last_insert_id(connection);
}

void update_production(Connection& connection, std::int64_t id, const ProductionRow& entry) {
    require_storable({entry.quantity, entry.total_cost}, k_quantity_too_large);
    execute(connection,
            "UPDATE production SET item_id = ?1, date = ?2, quantity = ?3, total_cost = ?4, notes = ?5, "
            "updated_at = CURRENT_TIMESTAMP WHERE id = ?6",
            {entry.item_id, entry.date, entry.quantity, entry.total_cost, entry.notes, id});
}

void delete_production(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM production WHERE id = ?1", {id});
}

}  // namespace tillora::db
