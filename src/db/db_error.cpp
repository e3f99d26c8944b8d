/*
 * Turns the failure SQLite holds for a connection into a DbError and words it for LAN peers.
 */
#include "db/db_error.h"

#include <fmt/format.h>

namespace tillora::db {

std::string DbError::route_text() const {
    return fmt::format("error returned from database: (code: {}) {}", m_code, what());
}

// Call it right after the failure: another call on the same connection can replace the code and
// the message.
void throw_last_error(sqlite3* db) {
    throw DbError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace tillora::db
