#include "db/writes/category_writes.h"

#include "db/query.h"

namespace tillora::db {

// The heads differ on purpose: the page's add refuses a taken name, the seeder keeps it.
void insert_category(Connection& connection, std::string_view name) {
    execute(connection, "INSERT INTO categories (name) VALUES (?1)", {name});
}

bool insert_category_if_new(Connection& connection, std::string_view name) {
    return execute(connection, "INSERT OR IGNORE INTO categories (name) VALUES (?1)", {name}) > 0;
}

}  // namespace tillora::db
