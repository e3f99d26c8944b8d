#pragma once
// Running SQL on a pooled connection: numbered parameters (?1, ?2, ...), rows read through the
// strict row reader, and all-or-nothing transactions. Every failure SQLite reports throws DbError
// carrying SQLite's message unchanged ("FOREIGN KEY constraint failed", "database is locked", ...)
// and its extended result code.

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/pool.h"
#include "db/row.h"

namespace tillora::db {

// One bound value. Optionals bind NULL when empty.
class Param {
  public:
    Param(std::nullptr_t) {}
    Param(int value) : m_value(static_cast<std::int64_t>(value)) {}
    Param(long value) : m_value(static_cast<std::int64_t>(value)) {}
    Param(long long value) : m_value(static_cast<std::int64_t>(value)) {}
    Param(double value) : m_value(value) {}
    Param(std::string_view value) : m_value(value) {}
    Param(const std::string& value) : m_value(std::string_view(value)) {}
    Param(const char* value) : m_value(std::string_view(value)) {}
    template <class T>
    Param(const std::optional<T>& value) {
        if (value) *this = Param(*value);
    }

    void bind(sqlite3_stmt* stmt, int index) const;

  private:
    std::variant<std::monostate, std::int64_t, double, std::string_view> m_value;
};

using Params = std::initializer_list<Param>;

// A prepared statement taken from the connection's cache with its parameters bound; it goes back to
// the cache when the query ends. The connection must outlive the query.
class Query {
  public:
    Query(Connection& connection, std::string_view sql, Params params = {});
    // For a statement assembled from fixed pieces, whose parameters are known only at run time.
    Query(Connection& connection, std::string_view sql, std::span<const Param> params);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Advances to the next row; false when there are no more.
    bool step();
    Row row() const { return Row(m_statement->handle(), m_names); }

  private:
    Connection& m_connection;
    std::unique_ptr<Statement> m_statement;
    ColumnNames m_names;  // read at the first row's first lookup by name, kept for the rest
};

// Runs one statement to its end and answers the number of rows it changed.
std::int64_t execute(Connection& connection, std::string_view sql, Params params = {});

// The same on a connection borrowed for this one statement, which therefore commits on its own.
std::int64_t execute(DbPool& pool, std::string_view sql, Params params = {});

std::int64_t last_insert_id(Connection& connection);

// Every row, read with `read(const Row&)`; the first bad row fails the whole list.
template <class Read>
auto fetch_all(Connection& connection, std::string_view sql, Params params, Read read) {
    std::vector<decltype(read(std::declval<const Row&>()))> rows;
    Query query(connection, sql, params);
    while (query.step()) rows.push_back(read(query.row()));
    return rows;
}

// The first row, or nothing when the query yields none.
template <class Read>
auto fetch_optional(Connection& connection, std::string_view sql, Params params, Read read)
    -> std::optional<decltype(read(std::declval<const Row&>()))> {
    Query query(connection, sql, params);
    if (!query.step()) return std::nullopt;
    return read(query.row());
}

[[noreturn]] void fail_no_rows();

// The first row; no row fails with "no rows returned by a query that expected to return at least
// one row".
template <class Read>
auto fetch_one(Connection& connection, std::string_view sql, Params params, Read read) {
    auto row = fetch_optional(connection, sql, params, read);
    if (!row) fail_no_rows();
    return std::move(*row);
}

// A write transaction taken with BEGIN IMMEDIATE, so that it holds the write lock from the start
// (a deferred one that reads first can fail its upgrade with "database is locked"). It rolls back
// unless commit() was called.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    Connection& m_connection;
    bool m_open = true;
};

}  // namespace tillora::db
