/*
 * Looks up a product's cost price by its id on the caller's connection, so the read belongs to
 * whatever transaction the caller has open there.
 */
#include "services/lan_server/routes/item_cost.h"

#include "db/query.h"

namespace tillora {

std::optional<double> item_cost(db::Connection& connection, std::int64_t item_id) {
    return db::fetch_optional(connection, "SELECT cost_price FROM items WHERE id = ?1", {item_id},
                              [](const db::Row& row) {
                                  // NULL and text give 0.0, which keeps the empty optional for one
                                  // case, no such product.
                                  return row.storage_class(0) == SQLITE_FLOAT ? row.real_value(0)
                                                                              : 0.0;
                              });
}

}  // namespace tillora
