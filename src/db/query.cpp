/*
 * Runs SQL on a connection: a Query borrows a prepared statement, binds its parameters, is stepped
 * to the end and returns the statement when it ends. SQLite failures become exceptions.
 * Transaction wraps such statements and rolls back unless commit succeeded.
 */
#include "db/query.h"

#include "util/command_error.h"

namespace tillora::db {
namespace {

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK) throw_last_error(db);
}

}  // namespace

void Param::bind(sqlite3_stmt* stmt, int index) const {
    sqlite3* db = sqlite3_db_handle(stmt);
    if (const auto* integer = std::get_if<std::int64_t>(&m_value)) {
        check(db, sqlite3_bind_int64(stmt, index, *integer));
    } else if (const auto* real = std::get_if<double>(&m_value)) {
        check(db, sqlite3_bind_double(stmt, index, *real));
    } else if (const auto* text = std::get_if<std::string_view>(&m_value)) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so the viewed string need not
        // outlive the bind.
        check(db, sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT,
                                      SQLITE_UTF8));
    } else {
        check(db, sqlite3_bind_null(stmt, index));
    }
}

Query::Query(Connection& connection, std::string_view sql, Params params)
    : Query(connection, sql, std::span<const Param>(params.begin(), params.size())) {}

Query::Query(Connection& connection, std::string_view sql, std::span<const Param> params)
    : m_connection(connection),
      m_statement(connection.take_statement(sql)),
      m_names(m_statement->handle()) {
    // SQLite numbers parameters from 1, so the first one fills ?1.
    int index = 1;
    try {
        for (const Param& param : params) param.bind(m_statement->handle(), index++);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the statement is returned
        // by hand.
        m_connection.give_back(std::move(m_statement));
        throw;
    }
}

Query::~Query() { m_connection.give_back(std::move(m_statement)); }

bool Query::step() {
    const int code = sqlite3_step(m_statement->handle());
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // The error is read before the reset, since a later SQLite call on this connection may replace
    // it.
    DbError error(sqlite3_extended_errcode(m_connection.handle()),
                  sqlite3_errmsg(m_connection.handle()));
    sqlite3_reset(m_statement->handle());
    throw error;
}

std::int64_t execute(Connection& connection, std::string_view sql, Params params) {
    Query query(connection, sql, params);
    while (query.step()) {
    }
    // Meaningful after INSERT, UPDATE or DELETE; other statements, such as BEGIN, leave the
    // previous count standing.
    return sqlite3_changes64(connection.handle());
}

std::int64_t execute(DbPool& pool, std::string_view sql, Params params) {
    // The loan ends with this call, so a following call may get another connection; transactions
    // and last_insert_id need the Connection overload.
    auto connection = pool.acquire();
    return execute(*connection, sql, params);
}

std::int64_t last_insert_id(Connection& connection) {
    return sqlite3_last_insert_rowid(connection.handle());
}

void fail_no_rows() {
    throw CommandError("no rows returned by a query that expected to return at least one row");
}

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    // IMMEDIATE takes the write lock up front, so no other connection can write between this
    // transaction's reads and its writes.
    execute(m_connection, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // The result is ignored because a destructor must not throw.
    if (m_open) sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    execute(m_connection, "COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    m_open = false;
}

}  // namespace tillora::db
