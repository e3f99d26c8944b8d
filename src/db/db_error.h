#pragma once
// A failure that SQLite reported. Its text is SQLite's message unchanged, which is what commands
// answer; the extended result code travels with it so that callers decide by code, never by
// reading the message, and so that LAN routes can write their coded form.

#include <sqlite3.h>

#include <string>

#include "util/command_error.h"

namespace tillora::db {

class DbError : public CommandError {
  public:
    DbError(int extended_code, const std::string& message)
        : CommandError(message), m_code(extended_code) {}

    // SQLite's extended result code, e.g. SQLITE_CONSTRAINT_UNIQUE.
    int code() const { return m_code; }

    // "error returned from database: (code: N) MESSAGE", the text LAN peers receive.
    std::string route_text() const;

  private:
    int m_code;
};

// Throws the connection's last failure as a DbError.
[[noreturn]] void throw_last_error(sqlite3* db);

}  // namespace tillora::db
