/*
 * Owns a SQLite connection on one file and copies a whole database between two connections.
 * write_snapshot joins the two: it opens the target, copies through the raw handle and changes the
 * copy's journal mode before the connection closes. Failures leave as DbError, built from the
 * connection's error state.
 */
#include "services/backup/sqlite_snapshot.h"

#include "db/db_error.h"

namespace tillora {

namespace fs = std::filesystem;

SqliteFile::SqliteFile(const fs::path& file) {
    const int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text, so both are
        // read before the close frees it.
        db::DbError error = m_db ? db::DbError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db))
                                 : db::DbError(SQLITE_NOMEM, "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteFile::~SqliteFile() { sqlite3_close(m_db); }

std::vector<std::string> SqliteFile::first_column(const std::string& sql) const {
    std::vector<std::string> values;
    // Captures nothing, so that it converts to the C callback sqlite3_exec takes; the vector
    // travels through the void pointer.
    auto collect = [](void* out, int, char** columns, char**) {
        static_cast<std::vector<std::string>*>(out)->emplace_back(columns[0] ? columns[0] : "");
        return 0;
    };
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), collect, &values, &message) != SQLITE_OK) {
        sqlite3_free(message);
        db::throw_last_error(m_db);
    }
    return values;
}

void copy_database(sqlite3* source, sqlite3* target) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) db::throw_last_error(target);
    // -1 asks for all pages in one call.
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        // The finish reports the step's failure on the target connection.
        db::throw_last_error(target);
    }
}

void write_snapshot(sqlite3* source, const fs::path& target) {
    SqliteFile file(target);
    copy_database(source, file.handle());
    // The copied header keeps the source's write-ahead-log mark; a snapshot stands alone.
    file.first_column("PRAGMA journal_mode = DELETE");
}

}  // namespace tillora
