#pragma once
// Opens the business database, creates and upgrades its schema, and gives the pool.

#include <memory>
#include <string>
#include <string_view>

#include "db/pool.h"

namespace tillora::db {

// The URL set-up forms for a database file: "sqlite:{path}?mode=rwc".
std::string database_url(std::string_view path);

// Throws CommandError with the fatal start-up text: "Failed to connect to database: ...",
// "Failed to create tables: ..." or "Failed to run migrations: ...". The caller ends the program.
std::shared_ptr<DbPool> init_database(std::string_view url);

}  // namespace tillora::db
