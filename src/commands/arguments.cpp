/*
 * Turns the members of one JSON object into typed C++ values, or throws a CommandError that names
 * the key and the command. Each lookup goes through find, directly or by way of required, and a
 * value of the wrong type ends in mismatch, which words the reason and passes it to refuse. The
 * check method calls the accessor for the declared kind just for its throw and drops the value, so
 * checking and reading cannot disagree. Nothing is cached, so a later read converts the value
 * again.
 */
#include "commands/arguments.h"

#include <fmt/format.h>

#include "util/command_error.h"

namespace tillora {

// Null means the key is absent, and arguments that are not an object count as having no keys. A
// key sent as JSON null still gives a pointer. The pointer refers into m_args.
const json* Arguments::find(std::string_view key) const {
    if (!m_args.is_object()) return nullptr;
    auto found = m_args.find(key);
    return found == m_args.end() ? nullptr : &*found;
}

const json& Arguments::required(std::string_view key) const {
    const json* found = find(key);
    if (!found) refuse(key, fmt::format("command {} missing required key {}", m_command, key));
    return *found;
}

void Arguments::refuse(std::string_view key, std::string_view reason) const {
    throw CommandError(
        fmt::format("invalid args `{}` for command `{}`: {}", key, m_command, reason));
}

// The parsed object keeps one value per key, so repeats show only in the pointer list. For key
// "entry" the prefix is "/entry/": "/entry/date" is refused as `date`, while "/entry/lines/0" has
// a further slash and passes, being nested deeper.
void Arguments::refuse_repeated_members(std::string_view key) const {
    if (!m_repeated_keys) return;
    const std::string prefix = fmt::format("/{}/", key);
    for (const std::string& pointer : *m_repeated_keys) {
        if (pointer.starts_with(prefix) && pointer.find('/', prefix.size()) == std::string::npos) {
            refuse(key, fmt::format("duplicate field `{}`",
                                    std::string_view(pointer).substr(prefix.size())));
        }
    }
}

void Arguments::mismatch(std::string_view key, const json& found, std::string_view expected) const {
    // An unsigned number that failed the conversion has the right type but does not fit, such as
    // 9223372036854775808, one above the largest i64.
    if (found.is_number_unsigned() && expected == "i64") {
        refuse(key, fmt::format("invalid value: {}, expected i64", describe_json_value(found)));
    }
    refuse(key, fmt::format("invalid type: {}, expected {}", describe_json_value(found), expected));
}

std::string Arguments::text(std::string_view key) const {
    const json& found = required(key);
    if (!found.is_string()) mismatch(key, found, "a string");
    return found.get<std::string>();
}

std::int64_t Arguments::integer(std::string_view key) const {
    const json& found = required(key);
    auto number = json_to_int64(found);
    if (!number) mismatch(key, found, "i64");
    return *number;
}

double Arguments::real(std::string_view key) const {
    const json& found = required(key);
    // Whole numbers pass too: 5 reads as 5.0.
    if (!found.is_number()) mismatch(key, found, "f64");
    return found.get<double>();
}

bool Arguments::boolean(std::string_view key) const {
    const json& found = required(key);
    if (!found.is_boolean()) mismatch(key, found, "a boolean");
    return found.get<bool>();
}

std::optional<std::string> Arguments::opt_text(std::string_view key) const {
    const json* found = find(key);
    // Missing and null both read as no value, but a wrong type is still refused.
    if (!found || found->is_null()) return std::nullopt;
    if (!found->is_string()) mismatch(key, *found, "a string");
    return found->get<std::string>();
}

std::optional<std::int64_t> Arguments::opt_integer(std::string_view key) const {
    const json* found = find(key);
    if (!found || found->is_null()) return std::nullopt;
    auto number = json_to_int64(*found);
    if (!number) mismatch(key, *found, "i64");
    return number;
}

std::vector<std::string> Arguments::text_list(std::string_view key) const {
    const json& found = required(key);
    if (!found.is_array()) mismatch(key, found, "a sequence");
    std::vector<std::string> texts;
    for (const json& element : found) {
        // One bad element refuses the whole list, under the list's key; an empty array is
        // accepted.
        if (!element.is_string()) mismatch(key, element, "a string");
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

const json& Arguments::value(std::string_view key) const {
    // Static, so the returned reference outlives the call.
    static const json k_null;
    const json* found = find(key);
    return found ? *found : k_null;
}

void Arguments::check(const ArgSpec& spec) const {
    switch (spec.kind) {
        case ArgKind::text:
            text(spec.key);
            break;
        case ArgKind::integer:
            integer(spec.key);
            break;
        case ArgKind::real:
            real(spec.key);
            break;
        case ArgKind::boolean:
            boolean(spec.key);
            break;
        case ArgKind::opt_text:
            opt_text(spec.key);
            break;
        case ArgKind::opt_integer:
            opt_integer(spec.key);
            break;
        case ArgKind::text_list:
            text_list(spec.key);
            break;
        case ArgKind::record:
            if (spec.unique_keys) refuse_repeated_members(spec.key);
            record(spec.key, [&](const json& value) {
                spec.check(value);
                return 0;
            });
            break;
        case ArgKind::any:
            // Only presence counts here: an explicit null passes.
            required(spec.key);
            break;
    }
}

}  // namespace tillora
