#pragma once
// The cash-book routes: a client till's cash-flow page lists, adds, edits and deletes this
// terminal's entries with the terminal's own checks and texts (400), and reads its balance.
//
// Where they differ from the cash commands: a date or range that is not a real YYYY-MM-DD date is
// refused with 400, where the commands' reads just find nothing for it. A creation answers only
// the new `id`, not the saved entry; a change answers {"success": true}, and 404 for an unknown
// entry where the command refuses "Cash entry not found".

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/cash-flow/date/{date} and /api/cash-flow/range?start&end, real dates only; and
// GET /api/cash-flow/balance.
LanAnswer cash_flow_by_date_route(const LanRequest& request);
LanAnswer cash_flow_range_route(const LanRequest& request);
LanAnswer cash_flow_balance_route(const LanRequest& request);
// POST /api/cash-flow (and /api/cashflow) answers {"id"}; PUT /api/cash-flow/{id} answers 404
// "Cash entry not found" for an unknown id; DELETE /api/cash-flow/{id} answers success either way.
LanAnswer cash_flow_post_route(const LanRequest& request);
LanAnswer cash_flow_put_route(const LanRequest& request);
LanAnswer cash_flow_delete_route(const LanRequest& request);

}  // namespace tillora
