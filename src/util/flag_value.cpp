/*
 * Sorts a JSON value by its stored type and reads text through a small word list. Flag::none is
 * the answer for whatever is not recognised, leaving the caller to choose between a default and a
 * refusal.
 */
#include "util/flag_value.h"

#include <string>
#include <string_view>

#include "util/trim.h"

namespace tillora {
namespace {

Flag flag_of_text(std::string_view text) {
    // Trimming comes before the comparison, so " Yes " gives on; an empty text matches no word and
    // gives none.
    std::string word(trim_unicode_space(text));
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (word == "1" || word == "true" || word == "yes" || word == "on") return Flag::on;
    if (word == "0" || word == "false" || word == "no" || word == "off") return Flag::off;
    return Flag::none;
}

}  // namespace

Flag parse_flag_value(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean:
            return value.get<bool>() ? Flag::on : Flag::off;
        case json::value_t::number_integer:
            return value.get<std::int64_t>() == 0 ? Flag::off : Flag::on;
        // Held apart from the signed case so that values above the signed 64-bit maximum are read
        // unchanged.
        case json::value_t::number_unsigned:
            return value.get<std::uint64_t>() == 0 ? Flag::off : Flag::on;
        case json::value_t::string:
            return flag_of_text(value.get_ref<const std::string&>());
        // Numbers stored as floating point land here, so 1.0 gives none although 1 gives on.
        default:
            return Flag::none;
    }
}

}  // namespace tillora
