#include "db/writes/customer_writes.h"

#include "db/query.h"

namespace tillora::db {

bool insert_customer_if_new(Connection& connection, std::string_view name, std::string_view phone,
                            std::optional<std::string_view> address) {
    return execute(connection,
                   "INSERT OR IGNORE INTO customers (name, phone, address, status) VALUES (?1, ?2, ?3, 'active')",
                   {name, phone, address}) > 0;
}

}  // namespace tillora::db
