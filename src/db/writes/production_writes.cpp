#include "db/writes/production_writes.h"

#include <cmath>

#include "db/query.h"
#include "db/writes/stock_writes.h"
#include "util/command_error.h"

namespace tillora::db {

std::int64_t insert_production(Connection& connection, const NewProductionEntry& entry) {
    if (!std::isfinite(entry.total_cost)) throw CommandError(std::string(k_quantity_too_large));
    execute(connection,
            "INSERT INTO production (item_id, date, quantity, total_cost, notes) VALUES (?1, ?2, ?3, ?4, ?5)",
            {entry.item_id, entry.date, entry.quantity, entry.total_cost, entry.notes});
    return last_insert_id(connection);
}

}  // namespace tillora::db
