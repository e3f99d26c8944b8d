#pragma once
// The two sides every bench file compares: a command dispatched and waited for as the shell does,
// and the raw statement's rows written as JSON text directly.

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <future>
#include <string>
#include <string_view>

#include "app/setup.h"

namespace tillora::bench {

// The arguments are handed over, as the shell hands over the ones it parsed.
inline std::string dispatch_text(App& app, const char* name, json args) {
    std::promise<std::string> done;
    auto answer = done.get_future();
    app.dispatcher().dispatch(name, std::move(args), [&](CommandResult result) { done.set_value(std::move(result.text)); });
    return answer.get();
}

// Appends `text` as a JSON string.
inline void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Appends the column's value as JSON: the number, the text, or null.
inline void append_column_json(std::string& out, sqlite3_stmt* stmt, int index) {
    char number[32];
    switch (sqlite3_column_type(stmt, index)) {
        case SQLITE_INTEGER: {
            const auto end = std::to_chars(number, number + sizeof number, sqlite3_column_int64(stmt, index)).ptr;
            out.append(number, end);
            return;
        }
        case SQLITE_FLOAT: {
            const auto end = std::to_chars(number, number + sizeof number, sqlite3_column_double(stmt, index)).ptr;
            out.append(number, end);
            return;
        }
        case SQLITE_NULL: out += "null"; return;
        default:
            append_json_string(out, {reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt, index))});
    }
}

// The raw side at its best: every remaining row of the stepped statement written straight into
// one JSON array of objects, keyed by column name, with no value tree in between.
struct RawList {
    std::string text;
    size_t rows = 0;
};

inline RawList rows_json(sqlite3_stmt* stmt) {
    RawList list;
    list.text += '[';
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (list.rows++ > 0) list.text += ',';
        list.text += '{';
        for (int i = 0; i < columns; ++i) {
            if (i > 0) list.text += ',';
            append_json_string(list.text, sqlite3_column_name(stmt, i));
            list.text += ':';
            append_column_json(list.text, stmt, i);
        }
        list.text += '}';
    }
    list.text += ']';
    return list;
}

}  // namespace tillora::bench
