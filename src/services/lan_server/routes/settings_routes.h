#pragma once
// The settings routes: the one settings row of this terminal as client terminals read and change
// it, its single-purpose updates, and the credit and production switches. A LAN peer's changes
// leave `updated_at` as it was unless a whole-row PUT names it.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/settings: the row without `pin_hash`, {} without the row.
LanAnswer settings_get_route(const LanRequest& request);
// PUT /api/settings: the body's keys that name peer-writable columns, then the row as GET.
LanAnswer settings_put_route(const LanRequest& request);
// PUT /api/settings/language, business-type, theme-color, receipt: the one change.
LanAnswer settings_language_route(const LanRequest& request);
LanAnswer settings_business_type_route(const LanRequest& request);
LanAnswer settings_theme_color_route(const LanRequest& request);
LanAnswer settings_receipt_route(const LanRequest& request);
// GET and PUT /api/settings/credit-enabled; GET /api/settings/production-enabled.
LanAnswer credit_enabled_get_route(const LanRequest& request);
LanAnswer credit_enabled_put_route(const LanRequest& request);
LanAnswer production_enabled_route(const LanRequest& request);

}  // namespace tillora
