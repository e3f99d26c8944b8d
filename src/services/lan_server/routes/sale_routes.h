#pragma once
// The sale entry writes of client terminals, through the same sale entry service as the
// terminal's own commands: the same checks and refusals (answered 400 with their words), the same
// stock move and cash-book row, each write in one transaction. Only the answers differ: a
// creation answers the new `id` alone and a change {"success": true}, where the commands answer
// the written entry.

#include "services/lan_server/lan_route.h"

namespace tillora {

// POST /api/sales with the entry object of sales_create: answers {"id"} of the new entry.
LanAnswer sales_post_route(const LanRequest& request);
// PUT /api/sales/{id} with the entry object of sales_update, and DELETE /api/sales/{id}: answer
// {"success": true}.
LanAnswer sale_put_route(const LanRequest& request);
LanAnswer sale_delete_route(const LanRequest& request);

}  // namespace tillora
