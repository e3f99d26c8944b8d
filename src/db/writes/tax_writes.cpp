#include "db/writes/tax_writes.h"

#include "db/query.h"

namespace tillora::db {

std::int64_t insert_tax(Connection& connection, const TaxInput& tax, std::int64_t sort_order) {
    execute(connection, "INSERT INTO taxes (name, rate, enabled, sort_order) VALUES (?1, ?2, ?3, ?4)",
            {tax.name, tax.rate, tax.enabled, sort_order});
    return last_insert_id(connection);
}

void update_tax(Connection& connection, std::int64_t id, const TaxInput& tax) {
    execute(connection, "UPDATE taxes SET name = ?1, rate = ?2, enabled = ?3 WHERE id = ?4",
            {tax.name, tax.rate, tax.enabled, id});
}

void delete_tax(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM taxes WHERE id = ?1", {id});
}

}  // namespace tillora::db
