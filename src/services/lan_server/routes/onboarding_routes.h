#pragma once
// The first-run flag of this terminal's settings row, for any peer that asks; a peer's change
// leaves `updated_at` as it was. The onboarding commands always run on the terminal itself and
// stamp `updated_at`; no command forwards here.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/onboarding/completed: {"completed"}, false on any failure.
LanAnswer onboarding_completed_route(const LanRequest& request);
// POST /api/onboarding/complete and /api/onboarding/reset: {"success": true}.
LanAnswer onboarding_complete_route(const LanRequest& request);
LanAnswer onboarding_reset_route(const LanRequest& request);

}  // namespace tillora
