#pragma once
// The writes of categories: the insert, shared by the categories commands and the sample-data
// seeder, the rename and the deletion. The caller holds the transaction.

#include <cstdint>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// Fails with the database's error (SQLITE_CONSTRAINT_UNIQUE) when the name is taken.
void insert_category(Connection& connection, std::string_view name);

// Inserts the category only when its name is free; answers whether it did.
bool insert_category_if_new(Connection& connection, std::string_view name);

// Fails like insert_category when the name is taken. The products bearing the old name are the
// caller's (rename_item_category).
void rename_category(Connection& connection, std::int64_t id, std::string_view name);

void delete_category(Connection& connection, std::int64_t id);

}  // namespace tillora::db
