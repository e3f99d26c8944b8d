/*
 * Runs SQL and turns its result rows into JSON by two paths: text appended straight to an answer's
 * body, or json values that a caller can put into a larger document. Both paths take their keys
 * from columns_of and their typing from answered_as, so a row has the same keys and the same nulls
 * whichever way it is produced. The answer functions borrow a pool connection for the length of
 * the statement, while query_rows and query_row work on the connection they are given.
 */
#include "services/lan_server/route_rows.h"

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace tillora {
namespace {

enum class ColumnKind { integer, real, any };

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// SQLite's declared type names are matched without regard to ASCII case.
ColumnKind kind_of(std::string_view declared) {
    std::string lower(declared);
    // std::tolower is undefined for a negative char, so bytes above 127 need the unsigned cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty()) return ColumnKind::any;
    if (lower == "int4" || lower == "int8" || lower == "boolean" || lower == "bool")
        return ColumnKind::integer;
    if (lower == "date" || lower == "time" || lower == "datetime" || lower == "timestamp")
        return ColumnKind::any;
    // "int" is looked for before the text names, the order SQLite itself uses for column affinity:
    // CHARINT is an integer column, VARCHAR(20) a text one. DECIMAL(10,2) matches no test and ends
    // as `any`.
    if (contains(lower, "int")) return ColumnKind::integer;
    if (contains(lower, "char") || contains(lower, "clob") || contains(lower, "text") ||
        contains(lower, "blob"))
        return ColumnKind::any;
    if (contains(lower, "real") || contains(lower, "floa") || contains(lower, "doub"))
        return ColumnKind::real;
    return ColumnKind::any;
}

// One key of the row objects: the last result column of its name, in the keys' byte order.
struct Column {
    std::string name;
    int index = 0;
    ColumnKind kind = ColumnKind::any;
};

std::vector<Column> columns_of(const db::Row& row) {
    std::map<std::string, Column> by_name;
    for (int i = 0; i < row.column_count(); ++i) {
        std::string name(row.column_name(i));
        // A later column overwrites an earlier one of the same name and keeps its own index: for
        // the columns id, name, id the result is id at index 2, then name at index 1. The map also
        // gives the byte order of the keys.
        by_name[name] = Column{name, i, kind_of(row.declared_type(i))};
    }
    std::vector<Column> columns;
    for (auto& [name, column] : by_name) columns.push_back(std::move(column));
    return columns;
}

// The JSON form chosen for one value. append_value and value_of both switch on it, so a new form
// must be handled in each.
enum class Answered { integer, real, text, null };

// How the column's stored value is answered: by the declared kind first, then by what it holds.
Answered answered_as(const db::Row& row, const Column& column) {
    const int stored = row.storage_class(column.index);
    // The storage class alone is not enough, since SQLite lets a column hold values of another
    // type: 1.5 kept in an INTEGER column is a float there and falls through to null.
    if (stored == SQLITE_INTEGER && column.kind != ColumnKind::real) return Answered::integer;
    // JSON has no notation for infinity or NaN, so a non-finite real must not reach the writers.
    if (stored == SQLITE_FLOAT && column.kind != ColumnKind::integer &&
        std::isfinite(row.real_value(column.index)))
        return Answered::real;
    if (stored == SQLITE_TEXT && column.kind == ColumnKind::any) return Answered::text;
    return Answered::null;
}

void append_value(std::string& out, const db::Row& row, const Column& column) {
    switch (answered_as(row, column)) {
        case Answered::integer:
            out += std::to_string(row.integer_value(column.index));
            break;
        case Answered::real:
            append_json_real(out, row.real_value(column.index));
            break;
        case Answered::text:
            append_json_string(out, row.text_value(column.index));
            break;
        case Answered::null:
            out += "null";
            break;
    }
}

void append_row(std::string& out, const db::Row& row, const std::vector<Column>& columns) {
    out += '{';
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) out += ',';
        append_json_string(out, columns[i].name);
        out += ':';
        append_value(out, row, columns[i]);
    }
    out += '}';
}

json value_of(const db::Row& row, const Column& column) {
    switch (answered_as(row, column)) {
        case Answered::integer:
            return row.integer_value(column.index);
        case Answered::real:
            return row.real_value(column.index);
        case Answered::text:
            return std::string(row.text_value(column.index));
        case Answered::null:
            break;
    }
    return nullptr;
}

}  // namespace

// Works out the columns anew for each row it is given, which the text path avoids by doing so once
// per statement.
json row_to_json(const db::Row& row) {
    json object = json::object();
    for (const Column& column : columns_of(row)) object[column.name] = value_of(row, column);
    return object;
}

LanAnswer rows_answer(const LanRequest& request, std::string_view sql, db::Params params) {
    auto connection = request.state.pool->acquire();
    // Declared after the connection and so destroyed before it: the statement is finished by the
    // time the connection is let go.
    db::Query query(*connection, sql, params);
    std::string body = "[";
    std::vector<Column> columns;
    while (query.step()) {
        const db::Row row = query.row();
        // The names and kinds are taken from the first row and reused, as they belong to the
        // statement and not to a row.
        if (columns.empty()) columns = columns_of(row);
        // The body is just "[" (size 1) until a row is appended, and even the shortest row adds
        // "{}", so the comma goes only between rows: [{"id":1},{"id":2}].
        if (body.size() > 1) body += ',';
        append_row(body, row, columns);
    }
    body += ']';
    return LanAnswer{200, std::move(body)};
}

LanAnswer row_answer(const LanRequest& request, std::string_view sql, db::Params params) {
    auto connection = request.state.pool->acquire();
    db::Query query(*connection, sql, params);
    // No row is still a 200, with the JSON text null as its body.
    if (!query.step()) return LanAnswer{200, "null"};
    const db::Row row = query.row();
    std::string body;
    append_row(body, row, columns_of(row));
    return LanAnswer{200, std::move(body)};
}

json query_rows(db::Connection& connection, std::string_view sql, db::Params params) {
    db::Query query(connection, sql, params);
    json rows = json::array();
    while (query.step()) rows.push_back(row_to_json(query.row()));
    return rows;
}

json query_row(db::Connection& connection, std::string_view sql, db::Params params) {
    db::Query query(connection, sql, params);
    return query.step() ? row_to_json(query.row()) : json(nullptr);
}

std::optional<std::int64_t> query_integer(const LanRequest& request, std::string_view sql,
                                          db::Params params) {
    // Taking the connection is inside the try as well, so an exception from the pool also ends as
    // no value. Callers cannot tell a failure from a missing row.
    try {
        auto connection = request.state.pool->acquire();
        db::Query query(*connection, sql, params);
        // Tests the stored class only, not the declared type, so an expression such as COUNT(*)
        // qualifies. A NULL, as SUM gives over no rows, does not.
        if (!query.step() || query.row().storage_class(0) != SQLITE_INTEGER) return std::nullopt;
        return query.row().integer_value(0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tillora
