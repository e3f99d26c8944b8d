/*
 * Looks up one customer by id or by phone, binding the value as a parameter and using one row
 * reader, so both lookups fill a Customer alike.
 */
#include "db/customer_reads.h"

#include "db/query.h"

namespace tillora::db {

std::optional<Customer> read_customer(Connection& connection, std::int64_t id) {
    return fetch_optional(connection, "SELECT * FROM customers WHERE id = ?1", {id},
                          customer_from_row);
}

std::optional<Customer> find_customer_by_phone(Connection& connection, std::string_view phone) {
    return fetch_optional(connection, "SELECT * FROM customers WHERE phone = ?1", {phone},
                          customer_from_row);
}

}  // namespace tillora::db
