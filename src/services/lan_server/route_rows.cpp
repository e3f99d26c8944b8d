#include "services/lan_server/route_rows.h"

#include <cctype>
#include <cmath>
#include <string>

namespace tillora {
namespace {

enum class ColumnKind { integer, real, any };

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// SQLite's declared type names are matched without regard to ASCII case.
ColumnKind kind_of(std::string_view declared) {
    std::string lower(declared);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty()) return ColumnKind::any;
    if (lower == "int4" || lower == "int8" || lower == "boolean" || lower == "bool")
        return ColumnKind::integer;
    if (lower == "date" || lower == "time" || lower == "datetime" || lower == "timestamp")
        return ColumnKind::any;
    if (contains(lower, "int")) return ColumnKind::integer;
    if (contains(lower, "char") || contains(lower, "clob") || contains(lower, "text") ||
        contains(lower, "blob"))
        return ColumnKind::any;
    if (contains(lower, "real") || contains(lower, "floa") || contains(lower, "doub"))
        return ColumnKind::real;
    return ColumnKind::any;
}

json real_or_null(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

json value_of(const db::Row& row, int index) {
    const int stored = row.storage_class(index);
    switch (kind_of(row.declared_type(index))) {
        case ColumnKind::integer:
            return stored == SQLITE_INTEGER ? json(row.integer_value(index)) : json(nullptr);
        case ColumnKind::real:
            return stored == SQLITE_FLOAT ? real_or_null(row.real_value(index)) : json(nullptr);
        case ColumnKind::any:
            break;
    }
    switch (stored) {
        case SQLITE_TEXT:
            return json(std::string(row.text_value(index)));
        case SQLITE_INTEGER:
            return json(row.integer_value(index));
        case SQLITE_FLOAT:
            return real_or_null(row.real_value(index));
        default:
            return json(nullptr);
    }
}

}  // namespace

json row_to_json(const db::Row& row) {
    json object = json::object();
    const int count = row.column_count();
    for (int i = 0; i < count; ++i) object[std::string(row.column_name(i))] = value_of(row, i);
    return object;
}

json query_rows(db::Connection& connection, std::string_view sql, db::Params params) {
    json rows = json::array();
    db::Query query(connection, sql, params);
    while (query.step()) rows.push_back(row_to_json(query.row()));
    return rows;
}

json query_rows(const LanRequest& request, std::string_view sql, db::Params params) {
    return query_rows(*request.state.pool->acquire(), sql, params);
}

json query_row(db::Connection& connection, std::string_view sql, db::Params params) {
    db::Query query(connection, sql, params);
    return query.step() ? row_to_json(query.row()) : json(nullptr);
}

json query_row(const LanRequest& request, std::string_view sql, db::Params params) {
    return query_row(*request.state.pool->acquire(), sql, params);
}

std::optional<std::int64_t> query_integer(const LanRequest& request, std::string_view sql,
                                          db::Params params) {
    try {
        auto connection = request.state.pool->acquire();
        db::Query query(*connection, sql, params);
        if (!query.step() || query.row().storage_class(0) != SQLITE_INTEGER) return std::nullopt;
        return query.row().integer_value(0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tillora
