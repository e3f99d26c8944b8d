#pragma once
// Putting outside data in place of the live database (a restore from a copy, an archive's import).
// Everything is checked and upgraded on a scratch copy first; the live database then changes in
// one write transaction through the connection pool, so every connection serves the new data at
// once, the LAN server's included, and a failure at any point leaves the data exactly as it was.

#include <filesystem>

#include "db/pool.h"

namespace tillora {

inline constexpr const char* k_not_a_database_text = "Invalid backup file: not a database";
inline constexpr const char* k_damaged_database_text =
    "Invalid backup file: the database is damaged";
inline constexpr const char* k_foreign_database_text =
    "This backup does not hold this program's data";

// Checks that `candidate` is an SQLite database that passes its integrity check and holds what
// every release of this program had (its settings and products), gives it the live database's
// page size, and runs this release's table creation and upgrade steps on it, which bring an older
// release's database up to date (tables and columns of a later release stay as they are).
// Throws CommandError with one of the three texts above, or the upgrade's failure.
void check_and_upgrade(const std::filesystem::path& candidate, db::DbPool& live);

// Copies the checked candidate over the live database. Throws DbError; the data is then unchanged.
void replace_live_data(const std::filesystem::path& candidate, db::DbPool& live);

}  // namespace tillora
