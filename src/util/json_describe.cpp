/*
 * Turns a parsed JSON value into a short phrase that can stand in a message, and narrows a JSON
 * number to a signed 64-bit integer. Scalars carry their value in the phrase, with reals and
 * strings laid out by the JSON writer's append functions, while arrays and objects are named by
 * kind alone.
 */
#include "util/json_describe.h"

#include <fmt/format.h>

#include <limits>

namespace tillora {

std::string describe_json_value(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        case json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case json::value_t::number_float: {
            std::string number;
            append_json_real(number, value.get<double>());
            return fmt::format("floating point `{}`", number);
        }
        case json::value_t::string: {
            std::string quoted;
            append_json_string(quoted, value.get_ref<const std::string&>());
            return "string " + quoted;
        }
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        default:
            return "unknown value";
    }
}

std::optional<std::int64_t> json_to_int64(const json& value) {
    // is_number_integer() is also true of unsigned values, so they are kept out here and go
    // through the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // Compared as unsigned, so 9223372036854775807 passes and 9223372036854775808 gives
        // nothing instead of wrapping to a negative number.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

}  // namespace tillora
