/*
 * The typed getters all look up through find_key and then test the JSON type, so a missing key and
 * a wrong type give the same empty result.
 */
#include "db/records/json_keys.h"

#include "db/records/text_limits.h"
#include "util/json_describe.h"

namespace tillora::db {

// The pointer refers into `object` and must not outlive it. A key holding null still gives a
// non-null pointer.
const json* find_key(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> get_text(const json& object, std::string_view key) {
    const json* value = find_key(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    const std::string& text = value->get_ref<const std::string&>();
    check_text_length(key, text);
    return text;
}

std::optional<double> get_number(const json& object, std::string_view key) {
    const json* value = find_key(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<std::int64_t> get_integer(const json& object, std::string_view key) {
    const json* value = find_key(object, key);
    return value ? json_to_int64(*value) : std::nullopt;
}

// The number 1 and the text "true" both give false.
bool is_true(const json& object, std::string_view key) {
    const json* value = find_key(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// An empty array gives a valid pointer, so it stays distinct from an absent one.
const json* get_array(const json& object, std::string_view key) {
    const json* value = find_key(object, key);
    return value && value->is_array() ? value : nullptr;
}

}  // namespace tillora::db
