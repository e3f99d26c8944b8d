#pragma once
// The settings routes: the one settings row of this terminal as client terminals read and change
// it, its single-purpose updates, and the credit and production switches. A LAN peer's changes
// leave `updated_at` as it was unless a whole-row PUT names it.
//
// Where they differ from the settings commands, which stamp `updated_at` with every change: the
// whole-row PUT writes the columns the body names (a peer-writable column each) rather than the
// settings form's fields, a single-purpose update takes its fallback for a missing key ("en",
// "manufacturing", "#4a90d9", empty receipt texts) where a command refuses a missing argument
// (the receipt's description aside), and the language is not checked against the program's
// languages. The credit switch is on only for the boolean true.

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
