/*
 * Turns the columns of a stepped SQLite row into C++ values without letting SQLite convert them.
 * Reads by name go through index_of and reads by position through checked_index; both end in
 * integer_of, real_of or text_of, which look at the storage class before they touch the value. A
 * Label travels along so that a failure can name its column.
 */
#include "db/row.h"

#include <fmt/format.h>

#include "util/command_error.h"
#include "util/utf8.h"

namespace tillora::db {
namespace {

const char* sql_type_name(int storage_class) {
    switch (storage_class) {
        case SQLITE_INTEGER:
            return "INTEGER";
        case SQLITE_FLOAT:
            return "REAL";
        case SQLITE_TEXT:
            return "TEXT";
        case SQLITE_BLOB:
            return "BLOB";
        default:
            return "NULL";
    }
}

// How a decode error names its column: a label as given, or a column name in quotes. The quoted
// form is written only when a decode fails, since every field read passes through here.
struct Label {
    std::string_view text;
    // With the name date the error says column "date"; with position 0, unquoted, it says column
    // 0.
    bool quoted = false;
};

[[noreturn]] void fail_decode(Label label, std::string_view cause) {
    if (label.quoted)
        throw CommandError(
            fmt::format("error occurred while decoding column \"{}\": {}", label.text, cause));
    throw CommandError(
        fmt::format("error occurred while decoding column {}: {}", label.text, cause));
}

void expect_class(int found, int wanted, Label label) {
    // The message names the wanted type first: an INTEGER found where a REAL is wanted reads
    // "field of SQL type REAL is not compatible with a value of SQL type INTEGER".
    if (found != wanted) {
        fail_decode(label, fmt::format("mismatched types; field of SQL type {} is not compatible "
                                       "with a value of SQL type {}",
                                       sql_type_name(wanted), sql_type_name(found)));
    }
}

std::optional<std::int64_t> integer_of(sqlite3_stmt* stmt, int index, Label label) {
    // The class has to be checked first, since sqlite3_column_int64 would quietly turn text into a
    // number.
    const int found = sqlite3_column_type(stmt, index);
    if (found == SQLITE_NULL) return std::nullopt;
    expect_class(found, SQLITE_INTEGER, label);
    return sqlite3_column_int64(stmt, index);
}

std::optional<double> real_of(sqlite3_stmt* stmt, int index, Label label) {
    const int found = sqlite3_column_type(stmt, index);
    if (found == SQLITE_NULL) return std::nullopt;
    // A whole number is refused too if it is stored as INTEGER. A column declared REAL stores 5 as
    // 5.0 and passes; an expression such as COUNT(*) does not.
    expect_class(found, SQLITE_FLOAT, label);
    return sqlite3_column_double(stmt, index);
}

std::optional<std::string> text_of(sqlite3_stmt* stmt, int index, Label label) {
    const int found = sqlite3_column_type(stmt, index);
    if (found == SQLITE_NULL) return std::nullopt;
    expect_class(found, SQLITE_TEXT, label);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    // The explicit length keeps embedded zero bytes, and the copy outlives SQLite's buffer, which
    // is gone after the next step.
    std::string value(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, index)));
    // SQLite stores text bytes unchecked, so bad UTF-8 can turn up here.
    if (!is_valid_utf8(value)) fail_decode(label, "invalid utf-8 sequence in text value");
    return value;
}

Label named(std::string_view name) { return {name, true}; }

}  // namespace

int Row::index_of(std::string_view name) const {
    if (const std::optional<int> index = m_names->find(name)) return *index;
    throw CommandError(fmt::format("no column found for name: {}", name));
}

int Row::checked_index(int index) const {
    const int count = column_count();
    // With 3 columns, 0 to 2 pass and 3 throws.
    if (index < 0 || index >= count) {
        throw CommandError(fmt::format(
            "column index out of bounds: the len is {}, but the index is {}", count, index));
    }
    return index;
}

// The index is not checked here or in the next two reads; the caller must pass one that is in
// range.
std::optional<std::int64_t> Row::read_integer(int index, std::string_view label) const {
    return integer_of(m_stmt, index, {label});
}

std::optional<double> Row::read_real(int index, std::string_view label) const {
    return real_of(m_stmt, index, {label});
}

std::optional<std::string> Row::read_text(int index, std::string_view label) const {
    return text_of(m_stmt, index, {label});
}

// NULL and a stored 0 look the same to the caller; opt_integer tells them apart.
std::int64_t Row::integer(std::string_view name) const {
    return integer_of(m_stmt, index_of(name), named(name)).value_or(0);
}
double Row::real(std::string_view name) const {
    return real_of(m_stmt, index_of(name), named(name)).value_or(0.0);
}
std::string Row::text(std::string_view name) const {
    return text_of(m_stmt, index_of(name), named(name)).value_or(std::string());
}
std::optional<std::int64_t> Row::opt_integer(std::string_view name) const {
    return integer_of(m_stmt, index_of(name), named(name));
}
std::optional<double> Row::opt_real(std::string_view name) const {
    return real_of(m_stmt, index_of(name), named(name));
}
std::optional<std::string> Row::opt_text(std::string_view name) const {
    return text_of(m_stmt, index_of(name), named(name));
}

std::int64_t Row::integer_at(int index) const {
    // The position doubles as the label, and its temporary string lives until the read returns.
    return read_integer(checked_index(index), std::to_string(index)).value_or(0);
}
std::string Row::text_at(int index) const {
    return read_text(checked_index(index), std::to_string(index)).value_or(std::string());
}
std::optional<std::string> Row::opt_text_at(int index) const {
    return read_text(checked_index(index), std::to_string(index));
}

}  // namespace tillora::db
