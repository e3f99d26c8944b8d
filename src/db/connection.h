#pragma once
// One open SQLite connection with its prepared-statement cache. A connection serves one operation
// at a time: it is only ever used by the thread that holds it from the pool.

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tillora::db {

// Owns one prepared statement.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

class Connection {
public:
    // Opens (and creates when missing) the file read-write, turns foreign keys on and sets the
    // busy time-out. Throws CommandError with SQLite's description when the file cannot be opened.
    Connection(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A statement from the cache, reset and with its bindings cleared. Statements stay prepared
    // for the connection's life; the least recently used is dropped beyond the cache size.
    sqlite3_stmt* prepare(std::string_view sql);

    // Runs SQL text that needs no parameters and no rows (several statements allowed).
    void execute_script(std::string_view sql);

    sqlite3* handle() const { return m_db; }
    std::chrono::steady_clock::time_point opened_at() const { return m_opened_at; }

    static constexpr size_t k_statement_cache_size = 100;

private:
    struct CachedStatement {
        std::string sql;
        std::unique_ptr<Statement> statement;
    };

    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_opened_at;
    std::list<CachedStatement> m_recent;  // most recently used first
    std::unordered_map<std::string_view, std::list<CachedStatement>::iterator> m_cache;
};

// The error text of the connection's last failure, as pages and peers see it.
std::string last_error_text(sqlite3* db);

}  // namespace tillora::db
