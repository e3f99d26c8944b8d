#include "services/lan_server/route_input.h"

#include <charconv>

#include "util/calendar_date.h"

namespace tillora {
namespace {

const std::string& checked_date(const std::string& text) {
    if (!is_calendar_date(text)) throw LanRefusal(error_response(400, k_invalid_date));
    return text;
}

}  // namespace

std::int64_t path_id(const LanRequest& request, size_t index) {
    const std::string& text = request.captures.at(index);
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw LanRefusal(text_response(400, k_bad_segment_text));
    return id;
}

std::optional<std::string> query_value(const LanRequest& request, std::string_view key) {
    std::optional<std::string> found;
    for (const auto& [name, value] : request.query) {
        if (name != key) continue;
        if (found) {
            throw LanRefusal(text_response(
                400, "Failed to deserialize query string: duplicate field `" + name + "`"));
        }
        found = value;
    }
    return found;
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
    checked_date(range.start);
    checked_date(range.end);
    return range;
}

}  // namespace tillora
