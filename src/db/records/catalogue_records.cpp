/*
 * Reads one tax back by id and single columns out of a row.
 */
#include "db/records/catalogue_records.h"

#include "db/query.h"

namespace tillora::db {

Tax fetch_tax_row(Connection& connection, std::int64_t id) {
    return fetch_one(connection, "SELECT * FROM taxes WHERE id = ?1", {id}, tax_from_row);
}

// The connection stays held until the tax has been read into a record of its own, so the result
// does not depend on it.
Tax fetch_tax_row(DbPool& pool, std::int64_t id) {
    auto connection = pool.acquire();
    return fetch_tax_row(*connection, id);
}

std::int64_t row_get_id(const Row& row) { return row.integer("id"); }
std::string row_get_name(const Row& row) { return row.text("name"); }
double row_get_selling_price(const Row& row) { return row.real("selling_price"); }

}  // namespace tillora::db
