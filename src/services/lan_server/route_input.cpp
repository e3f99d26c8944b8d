/*
 * Turns the text of a request's captures and query pairs into checked values for the route
 * handlers. What cannot be used is thrown as a LanRefusal that already holds the 400 answer, so a
 * handler needs no error branch of its own. Numbers share one strict decimal parser and dates one
 * calendar check, while the query readers all go through query_value, which catches repeated keys.
 */
#include "services/lan_server/route_input.h"

#include <fmt/format.h>

#include <charconv>

#include "util/calendar_date.h"

namespace tillora {
namespace {

// Returns its own argument, not a copy, so the caller's string must outlive the result;
// date_capture passes on a reference into the request this way.
const std::string& checked_date(const std::string& text) {
    if (!is_calendar_date(text)) throw LanRefusal(error_response(400, k_invalid_date));
    return text;
}

std::optional<std::int64_t> decimal_integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use: "12a" gives 12 with `end` short of
    // the text's end, and only that comparison refuses it. "-5" passes; 9223372036854775808 sets
    // `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::int64_t path_id(const LanRequest& request, size_t index) {
    const std::optional<std::int64_t> id = decimal_integer(request.captures.at(index));
    if (!id) throw LanRefusal(text_response(400, k_bad_segment_text));
    return *id;
}

std::int64_t integer_query(const LanRequest& request, std::string_view key) {
    const std::optional<std::string> text = query_value(request, key);
    const std::optional<std::int64_t> value = text ? decimal_integer(*text) : std::nullopt;
    if (!value) {
        throw LanRefusal(text_response(
            400, "Failed to deserialize query string: invalid integer `" + std::string(key) + "`"));
    }
    return *value;
}

std::optional<std::string> query_value(const LanRequest& request, std::string_view key) {
    std::optional<std::string> found;
    for (const auto& [name, value] : request.query) {
        if (name != key) continue;
        // The loop runs on after a match, so a=1&a=2 is refused instead of one value being picked
        // silently.
        if (found) {
            throw LanRefusal(text_response(
                400, "Failed to deserialize query string: duplicate field `" + name + "`"));
        }
        found = value;
    }
    return found;
}

std::int64_t query_integer_value(const LanRequest& request, std::string_view key) {
    const auto text = query_value(request, key);
    if (!text) return 0;
    const auto value = decimal_integer(*text);
    if (!value) {
        throw LanRefusal(text_response(
            400,
            fmt::format("Failed to deserialize query string: {}: invalid digit found in string",
                        key)));
    }
    return *value;
}

DateRange date_range_query(const LanRequest& request) {
    return DateRange{query_value(request, "start").value_or(""),
                     query_value(request, "end").value_or("")};
}

const std::string& date_capture(const LanRequest& request, size_t index) {
    return checked_date(request.captures.at(index));
}

DateRange checked_date_range(const LanRequest& request) {
    DateRange range = date_range_query(request);
    // An end missing from the query arrives here as the empty text and is checked like any other.
    checked_date(range.start);
    checked_date(range.end);
    return range;
}

}  // namespace tillora
