#pragma once
// The tax routes: the tax rates of this terminal as client terminals list and keep them. Nothing
// is validated; a new tax goes to the end of the list, numbered from 1.
//
// Where they differ from the taxes commands: the commands number an empty list's first tax 0, and
// their list breaks ties of position by id. A peer's `enabled` is off only for false and the
// integer 0, where a command also takes texts such as "no" or "off". The answers of a creation and
// a change repeat what was written (a creation's `created_at` null) instead of reading the row
// back, so a change of an unknown id writes nothing and still answers, where the command fails.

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
