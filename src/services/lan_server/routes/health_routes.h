#pragma once
// The health and server-information routes. Health touches neither the database nor any file, so
// it answers while the database is in trouble; an unpaired caller (a scan) learns only that a
// server of this system runs here and its name. No command forwards here; a client terminal's
// connection test and the server search call them directly.

#include "services/lan_server/lan_route.h"

namespace tillora {

inline constexpr std::string_view k_lan_api_version = "2.0.0";

// {server, serverName, status "ok", version}, and for a paired caller the UTC `timestamp`.
LanAnswer health_route(const LanRequest& request);

// {businessName, serverName, version}: the business name of the settings row, else its bakery
// name, else "POS Server".
LanAnswer server_info_route(const LanRequest& request);

}  // namespace tillora
