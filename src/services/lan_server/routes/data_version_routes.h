#pragma once
// The change counters of the server's data, so that a client terminal's pages learn with one small
// request whether what they drew last still stands (db/change_counters.h).

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/data/versions: {"catalogue", "customers", "orders", "stock"}, each a number.
LanAnswer data_versions_route(const LanRequest& request);

}  // namespace tillora
