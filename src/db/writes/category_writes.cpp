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

void rename_category(Connection& connection, std::int64_t id, std::string_view name) {
    execute(connection, "UPDATE categories SET name = ?1 WHERE id = ?2", {name, id});
}

void delete_category(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM categories WHERE id = ?1", {id});
}

}  // namespace tillora::db
