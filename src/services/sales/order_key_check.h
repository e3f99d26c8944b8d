#pragma once
// Whether a checkout was stored, for a till whose order answer never came: the order filed under
// the checkout's key. The terminal's command and the LAN route both answer this one read, so a
// client till hears what a standalone till would. It writes nothing, so a till may ask again and
// again while its server is out of reach, and the answer never stores the sale by itself.

#include <string_view>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora {

// {"order_id": id} of the order stored under `key`, or null when none is. A key no till sends
// (empty, or beyond the 128 characters a checkout key may have) is refused "Invalid order key".
json order_stored_under_key(db::Connection& connection, std::string_view key);

}  // namespace tillora
