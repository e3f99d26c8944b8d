#include "db/writes/customer_writes.h"

#include "db/query.h"

namespace tillora::db {

bool insert_customer_if_new(Connection& connection, std::string_view name, std::string_view phone,
                            std::optional<std::string_view> address) {
    return execute(connection,
                   "INSERT OR IGNORE INTO customers (name, phone, address, status) VALUES (?1, ?2, ?3, 'active')",
                   {name, phone, address}) > 0;
}

std::int64_t insert_customer(Connection& connection, std::string_view name, std::string_view phone,
                             std::optional<std::string_view> address) {
    execute(connection, "INSERT INTO customers (name, phone, address) VALUES (?1, ?2, ?3)", {name, phone, address});
    return last_insert_id(connection);
}

bool update_customer(Connection& connection, std::int64_t id, std::string_view name, std::string_view phone,
                     std::optional<std::string_view> address) {
    return execute(connection,
                   "UPDATE customers SET name = ?1, phone = ?2, address = ?3, updated_at = CURRENT_TIMESTAMP "
                   "WHERE id = ?4",
                   {name, phone, address, id}) > 0;
}

void toggle_customer_status(Connection& connection, std::int64_t id) {
    execute(connection,
            "UPDATE customers SET status = CASE WHEN status = 'active' THEN 'inactive' ELSE 'active' END, "
            "updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
            {id});
}

void delete_customer(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM customers WHERE id = ?1", {id});
}

}  // namespace tillora::db
