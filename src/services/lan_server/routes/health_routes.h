#pragma once
// The health and server-information routes. Health touches neither the database nor any file, so
// it answers while the database is in trouble; an unpaired caller (a scan) learns only that a
// server of this system runs here and its name.

#include <chrono>
#include <string>

#include "services/lan_server/lan_route.h"

namespace tillora {

inline constexpr std::string_view k_lan_api_version = "2.0.0";

// {server, serverName, status "ok", version}, and for a paired caller the UTC `timestamp`.
LanAnswer health_route(const LanRequest& request);

// {businessName, serverName, version}: the business name of the settings row, else its bakery
// name, else "POS Server".
LanAnswer server_info_route(const LanRequest& request);

// The moment in RFC 3339 with the offset +00:00 and a fraction only when it is not zero (3, 6 or
// 9 digits, the fewest that write it exactly).
std::string rfc3339_utc(std::chrono::system_clock::time_point moment);

}  // namespace tillora
