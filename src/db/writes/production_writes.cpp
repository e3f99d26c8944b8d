/*
 * Inserts, replaces and deletes production entries; the insert and the update share one column
 * list and the same check, made before the statement.
 */
#include "db/writes/production_writes.h"

#include "db/query.h"
#include "db/records/catalogue_records.h"
#include "db/writes/row_columns.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

// The product is among the columns, so an update can move an entry to another item.
constexpr auto k_production_columns =
    row_columns("production", column(&ProductionEntry::item_id, &ProductionRow::item_id),
                column(&ProductionEntry::date, &ProductionRow::date),
                column(&ProductionEntry::quantity, &ProductionRow::quantity),
                column(&ProductionEntry::total_cost, &ProductionRow::total_cost),
                column(&ProductionEntry::notes, &ProductionRow::notes));

}  // namespace

// Both figures go through one check, so a cost beyond the bound is refused with the quantity's
// text too.
std::int64_t insert_production(Connection& connection, const ProductionRow& entry) {
    require_storable({entry.quantity, entry.total_cost}, k_quantity_too_large);
    insert_row(connection, k_production_columns, entry);
    return last_insert_id(connection);
}

// Any stamp but Stamp::updated_at passes an empty extra assignment, and the row keeps its former
// `updated_at`. An unknown id goes unreported.
void update_production(Connection& connection, std::int64_t id, const ProductionRow& entry,
                       Stamp stamp) {
    require_storable({entry.quantity, entry.total_cost}, k_quantity_too_large);
    update_row(connection, k_production_columns, entry,
               stamp == Stamp::updated_at ? "updated_at = CURRENT_TIMESTAMP" : "", "id", id);
}

void delete_production(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM production WHERE id = ?1", {id});
}

}  // namespace tillora::db
