/*
 * Turns the settings row into a JSON object, picks the business name out of such an object and
 * joins a PIN user with its permissions. The row is walked by its own columns, not by a field
 * list, so a newly added column shows up in the answer without a change here.
 */
#include "db/records/settings_records.h"

#include <cmath>

#include "db/query.h"

namespace tillora::db {
namespace {

// Optional text, else optional integer, else optional real, else null.
json settings_value(const Row& row, int index, std::string_view label) {
    try {
        auto text = row.read_text(index, label);
        return text ? json(*text) : json(nullptr);
    } catch (const std::exception&) {
    }
    // A NULL has already returned as null from the text read, so the dereferences from here on
    // meet a stored value.
    try {
        return json(*row.read_integer(index, label));
    } catch (const std::exception&) {
    }
    try {
        const double value = *row.read_real(index, label);
        // JSON has no infinity or NaN, so such a real becomes null.
        return std::isfinite(value) ? json(value) : json(nullptr);
    } catch (const std::exception&) {
    }
    return json(nullptr);
}

}  // namespace

json settings_row_to_json(const Row& row) {
    json object = json::object();
    const int count = row.column_count();
    for (int i = 0; i < count; ++i) {
        const std::string name(row.column_name(i));
        if (name == "pin_hash") continue;
        object[name] = settings_value(row, i, name);
    }
    return object;
}

json read_settings_object(Connection& connection) {
    auto row = fetch_optional(connection, "SELECT * FROM settings WHERE id = 1", {},
                              [](const Row& row) { return settings_row_to_json(row); });
    return row ? std::move(*row) : json::object();
}

std::string business_name_of(const json& settings) {
    for (const char* key : {"business_name", "bakery_name"}) {
        if (settings.is_object()) {
            auto found = settings.find(key);
            // A null or non-text value moves on to the next key, while an empty text ends the
            // search.
            if (found != settings.end() && found->is_string()) return found->get<std::string>();
        }
    }
    return "My Business";
}

json pin_with_permissions_to_json(const Pin& pin, const std::vector<std::string>& permissions) {
    json object = pin_to_json(pin);
    object["permissions"] = json(permissions);
    return object;
}

}  // namespace tillora::db
