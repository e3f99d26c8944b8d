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

// Owns one prepared statement and remembers its SQL text, the key it is cached under.
class Statement {
  public:
    // Throws DbError when SQLite refuses the text.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return m_stmt; }
    const std::string& sql() const { return m_sql; }

  private:
    std::string m_sql;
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

    // A statement for `sql`, reset and with its bindings cleared, owned by the caller until it is
    // given back. A cached statement is handed out to one holder at a time: while one is held, the
    // same SQL gets a freshly prepared statement, so a query nested in a loop over the same SQL
    // never steps the outer one.
    std::unique_ptr<Statement> take_statement(std::string_view sql);

    // Returns a statement taken from this connection to the cache. Only statements nobody holds
    // are cached, so dropping the least recently used beyond the cache size finalizes none in use.
    void give_back(std::unique_ptr<Statement> statement);

    // Runs SQL text that needs no parameters and no rows (several statements allowed).
    void execute_script(std::string_view sql);

    sqlite3* handle() const { return m_db; }
    std::chrono::steady_clock::time_point opened_at() const { return m_opened_at; }

    static constexpr size_t k_statement_cache_size = 100;

  private:
    using Recent = std::list<std::unique_ptr<Statement>>;

    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_opened_at;
    Recent m_recent;  // idle statements, most recently used first
    std::unordered_map<std::string_view, Recent::iterator> m_cache;  // keyed by each one's own SQL
};

}  // namespace tillora::db
