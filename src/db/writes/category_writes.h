#pragma once
// The insert of a category, shared by the categories commands and the sample-data seeder. The
// caller holds the transaction.

#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// Fails with the database's error (SQLITE_CONSTRAINT_UNIQUE) when the name is taken.
void insert_category(Connection& connection, std::string_view name);

// Inserts the category only when its name is free; answers whether it did.
bool insert_category_if_new(Connection& connection, std::string_view name);

}  // namespace tillora::db
