#pragma once
// The insert of a production entry, shared by the production commands, the hand stock adjustments
// (recorded as entries with the signed quantity) and the sample-data seeder. It writes the entry
// only; the caller moves the stock and holds the transaction.

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"

namespace tillora::db {

struct NewProductionEntry {
    std::int64_t item_id = 0;
    std::string date;  // YYYY-MM-DD
    double quantity = 0.0;
    double total_cost = 0.0;
    std::optional<std::string> notes;
};

// Answers the new entry's id. A total cost beyond the largest double is refused with
// k_quantity_too_large (stock_writes.h) rather than stored as infinity.
std::int64_t insert_production(Connection& connection, const NewProductionEntry& entry);

}  // namespace tillora::db
