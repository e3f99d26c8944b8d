#pragma once
// The strict row reader: fields are found by result-column name (or position), NULL gives the
// type's zero for a required field and absence for an optional one, and a value of another
// storage class fails. No conversion is ever tried. Failures throw CommandError with the texts the
// pages receive.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/column_names.h"

namespace tillora::db {

// A view of the current row of a stepped statement; valid until the statement steps again. Its
// lookups by name go through the statement's column names, which outlive the row.
class Row {
  public:
    Row(sqlite3_stmt* stmt, const ColumnNames& names) : m_stmt(stmt), m_names(&names) {}

    int column_count() const { return sqlite3_column_count(m_stmt); }
    std::string_view column_name(int index) const { return sqlite3_column_name(m_stmt, index); }
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int storage_class(int index) const { return sqlite3_column_type(m_stmt, index); }
    // The type the table declares for a plain column reference; empty for an expression.
    std::string_view declared_type(int index) const {
        const char* type = sqlite3_column_decltype(m_stmt, index);
        return type ? std::string_view(type) : std::string_view();
    }
    // The stored value itself, for a caller that has checked its storage class (no conversion).
    std::int64_t integer_value(int index) const { return sqlite3_column_int64(m_stmt, index); }
    double real_value(int index) const { return sqlite3_column_double(m_stmt, index); }
    std::string_view text_value(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return text ? std::string_view(text, sqlite3_column_bytes(m_stmt, index))
                    : std::string_view();
    }

    // Index of the column with exactly this name; throws "no column found for name: {}".
    int index_of(std::string_view name) const;

    std::int64_t integer(std::string_view name) const;
    double real(std::string_view name) const;
    std::string text(std::string_view name) const;
    std::optional<std::int64_t> opt_integer(std::string_view name) const;
    std::optional<double> opt_real(std::string_view name) const;
    std::optional<std::string> opt_text(std::string_view name) const;

    // Reads by position; throws "column index out of bounds: the len is {}, but the index is {}".
    std::int64_t integer_at(int index) const;
    std::string text_at(int index) const;
    std::optional<std::string> opt_text_at(int index) const;

    // The value at `index` as optional, with the column label used in decode errors.
    std::optional<std::int64_t> read_integer(int index, std::string_view label) const;
    std::optional<double> read_real(int index, std::string_view label) const;
    std::optional<std::string> read_text(int index, std::string_view label) const;

  private:
    int checked_index(int index) const;

    sqlite3_stmt* m_stmt;
    const ColumnNames* m_names;
};

}  // namespace tillora::db
