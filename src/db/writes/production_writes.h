#pragma once
// The writes of production entries: the insert, shared by the production commands, the hand stock
// adjustments (recorded as entries with the signed quantity) and the sample-data seeder, and the
// edit and deletion of the production commands. They write the entry only; the caller moves the
// stock and holds the transaction.

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/writes/stamp.h"

namespace tillora::db {

struct ProductionRow {
    std::int64_t item_id = 0;
    std::string date;  // YYYY-MM-DD
    double quantity = 0.0;
    double total_cost = 0.0;
    std::optional<std::string> notes;
};

// Answers the new entry's id. A quantity or total cost beyond the bound of stored_amounts.h is
// refused with k_quantity_too_large: the cost follows from the quantity.
std::int64_t insert_production(Connection& connection, const ProductionRow& entry);

// Replaces the entry's five values.
void update_production(Connection& connection, std::int64_t id, const ProductionRow& entry,
                       Stamp stamp = Stamp::updated_at);

void delete_production(Connection& connection, std::int64_t id);

}  // namespace tillora::db
