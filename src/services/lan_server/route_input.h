#pragma once
// Reading a LAN request as the routes do: the `{id}` segment as a signed 64-bit integer, a query
// key, and the body keys by their JSON type (db/records/json_keys.h). What cannot be read is
// refused with LanRefusal, in plain text as the HTTP layer answers unreadable requests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/lan_server/lan_route.h"

namespace tillora {

// The captured segment `index` as a signed 64-bit decimal integer; "abc", "1.5", "+1" and values
// beyond the range are refused with 400.
std::int64_t path_id(const LanRequest& request, size_t index = 0);

// The query key's value, absent when not given; a key given twice is refused with 400 naming it.
std::optional<std::string> query_value(const LanRequest& request, std::string_view key);

// The query key's value as a signed 64-bit decimal integer, 0 when not given; any other text is
// refused with 400 naming the key.
std::int64_t query_integer_value(const LanRequest& request, std::string_view key);

// The two ends of a date-range query, the empty text for a missing one.
struct DateRange {
    std::string start;
    std::string end;
};
DateRange date_range_query(const LanRequest& request);

// The captured segment `index` when it is a real YYYY-MM-DD date, and the two ends of a range
// query when both are: anything else is refused with 400 and the terminal's date text.
const std::string& date_capture(const LanRequest& request, size_t index = 0);
DateRange checked_date_range(const LanRequest& request);

}  // namespace tillora
