#pragma once
// The two sides every bench file compares: a command dispatched and waited for as the shell does,
// and a raw result row turned into JSON with nlohmann directly.

#include <sqlite3.h>

#include <future>
#include <string>

#include "app/setup.h"

namespace tillora::bench {

// The arguments are handed over, as the shell hands over the ones it parsed.
inline std::string dispatch_text(App& app, const char* name, json args) {
    std::promise<std::string> done;
    auto answer = done.get_future();
    app.dispatcher().dispatch(name, std::move(args), [&](CommandResult result) { done.set_value(std::move(result.text)); });
    return answer.get();
}

inline json column_json(sqlite3_stmt* stmt, int index) {
    switch (sqlite3_column_type(stmt, index)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(stmt, index);
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, index);
        case SQLITE_NULL: return nullptr;
        default: return reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    }
}

inline json row_json(sqlite3_stmt* stmt) {
    json row = json::object();
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) row[sqlite3_column_name(stmt, i)] = column_json(stmt, i);
    return row;
}

}  // namespace tillora::bench
