#pragma once
// The older single PIN of the settings row (`pin_hash`, `pin_enabled`), for any peer that asks.
// The stored hash never leaves the server. No command forwards here, and none writes these
// columns: the terminal's own PIN commands keep PIN users instead (pin_routes.h).

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/auth/pin-enabled: {"enabled"}, false on any failure.
LanAnswer single_pin_enabled_route(const LanRequest& request);
// GET /api/auth/pin-hash: always {"hash": null}.
LanAnswer single_pin_hash_route(const LanRequest& request);
// POST /api/auth/set-pin with `pinHash`: only a PIN hash (64 lower-case hexadecimal digits) is
// stored; anything else is refused with 400.
LanAnswer single_pin_set_route(const LanRequest& request);
// POST /api/auth/disable-pin.
LanAnswer single_pin_disable_route(const LanRequest& request);

}  // namespace tillora
