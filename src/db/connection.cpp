/*
 * Opens a SQLite file and lends out prepared statements from a bounded cache. Taking a statement
 * removes it from the cache and giving it back puts it at the front, so the list and the map hold
 * idle statements only. Both must change together: the map's values point into the list, and its
 * keys are views of text the listed statements own.
 */
#include "db/connection.h"

#include "db/db_error.h"

namespace tillora::db {

Statement::Statement(sqlite3* db, std::string_view sql) : m_sql(sql) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK) {
        // The error is copied before the clean-up call, which may replace the connection's
        // message.
        DbError error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        throw error;
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Connection::Connection(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout)
    : m_opened_at(std::chrono::steady_clock::now()) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite mostly returns a handle even when opening fails, and it carries the error, so it
        // is read first and closed after.
        DbError error = m_db ? DbError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db))
                             : DbError(SQLITE_NOMEM, "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, static_cast<int>(busy_timeout.count()));
    try {
        // A folder or a non-database file at the path only fails at the first real read.
        execute_script("PRAGMA foreign_keys = ON; SELECT COUNT(*) FROM sqlite_master;");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle is closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Connection::~Connection() {
    // The statements go before the handle, since sqlite3_close refuses while one is left
    // unfinalized.
    m_cache.clear();
    m_recent.clear();
    sqlite3_close(m_db);
}

std::unique_ptr<Statement> Connection::take_statement(std::string_view sql) {
    auto found = m_cache.find(sql);
    if (found == m_cache.end()) return std::make_unique<Statement>(m_db, sql);
    // Only the pointer moves; the Statement stays where it is, so the map's key still views live
    // text until it is erased.
    std::unique_ptr<Statement> statement = std::move(*found->second);
    m_recent.erase(found->second);
    m_cache.erase(found);
    sqlite3_reset(statement->handle());
    sqlite3_clear_bindings(statement->handle());
    return statement;
}

void Connection::give_back(std::unique_ptr<Statement> statement) {
    // Reset at once, so that an idle statement does not keep a read transaction open.
    sqlite3_reset(statement->handle());
    // A second statement for SQL that is cached already (the inner one of a nested query) is
    // simply finalized.
    if (m_cache.contains(statement->sql())) return;
    m_recent.push_front(std::move(statement));
    m_cache.emplace(m_recent.front()->sql(), m_recent.begin());
    if (m_recent.size() > k_statement_cache_size) {
        // The map entry goes first, as its key views text that pop_back destroys.
        m_cache.erase(m_recent.back()->sql());
        m_recent.pop_back();
    }
}

void Connection::execute_script(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        DbError error(sqlite3_extended_errcode(m_db), message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw error;
    }
}

}  // namespace tillora::db
