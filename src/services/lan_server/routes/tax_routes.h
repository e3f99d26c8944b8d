#pragma once
// The tax routes: the tax rates of this terminal as client terminals list and keep them. Nothing
// is validated; a new tax goes to the end of the list, numbered from 1.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/taxes: every tax row by list position.
LanAnswer taxes_get_route(const LanRequest& request);
// POST /api/taxes with `name`, `rate`, `enabled`: the stored values with `created_at` null.
LanAnswer taxes_post_route(const LanRequest& request);
// PUT /api/taxes/{id}: the values sent with `id` and `success`, whether or not a tax has the id.
LanAnswer taxes_put_route(const LanRequest& request);
// DELETE /api/taxes/{id}.
LanAnswer taxes_delete_route(const LanRequest& request);

}  // namespace tillora
