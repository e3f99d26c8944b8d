#include "db/connection.h"

#include "util/command_error.h"

namespace tillora::db {

std::string last_error_text(sqlite3* db) { return sqlite3_errmsg(db); }

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK) {
        std::string text = last_error_text(db);
        sqlite3_finalize(m_stmt);
        throw CommandError(text);
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Connection::Connection(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout)
    : m_opened_at(std::chrono::steady_clock::now()) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string text = m_db ? last_error_text(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CommandError(text);
    }
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, static_cast<int>(busy_timeout.count()));
    try {
        // A folder or a non-database file at the path only fails at the first real read.
        execute_script("PRAGMA foreign_keys = ON; SELECT COUNT(*) FROM sqlite_master;");
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Connection::~Connection() {
    m_cache.clear();
    m_recent.clear();
    sqlite3_close(m_db);
}

sqlite3_stmt* Connection::prepare(std::string_view sql) {
    if (auto found = m_cache.find(sql); found != m_cache.end()) {
        m_recent.splice(m_recent.begin(), m_recent, found->second);
        sqlite3_stmt* stmt = found->second->statement->handle();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return stmt;
    }
    auto statement = std::make_unique<Statement>(m_db, sql);
    m_recent.push_front(CachedStatement{std::string(sql), std::move(statement)});
    m_cache.emplace(m_recent.front().sql, m_recent.begin());
    if (m_recent.size() > k_statement_cache_size) {
        m_cache.erase(m_recent.back().sql);
        m_recent.pop_back();
    }
    return m_recent.front().statement->handle();
}

void Connection::execute_script(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = message ? message : last_error_text(m_db);
        sqlite3_free(message);
        throw CommandError(error);
    }
}

}  // namespace tillora::db
