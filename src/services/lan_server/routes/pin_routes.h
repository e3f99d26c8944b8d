#pragma once
// The PIN check and status routes. A client terminal sends PIN hashes only, and every check by
// hash (the verification and the hash-exists test) counts in this terminal's own throttle of wrong
// PINs, so that a peer guesses no faster than someone at this till: while it locks, both answer 429
// with its text, even for the right PIN.
//
// Where they differ from the PIN commands, which take the PIN itself and hash it here: a wrong
// PIN is 401 "Invalid PIN" and the lock 429, where a command answers {"success": false, "error"}
// (with "locked" for the lock); a verified user carries `is_admin` beside `isAdmin`; and the
// status reads come wrapped ({"enabled"}, {"hasAdmin"}, {"count"}) where a command answers the bare
// value.

#include "services/lan_server/lan_route.h"

namespace tillora {

// POST /api/pins/verify with `pinHash` and optionally `userId`: {"success", "user"} with the
// user's id, name, administrator flag (as `isAdmin` and `is_admin`) and permissions; 401 "Invalid
// PIN" when no active PIN matches.
LanAnswer pins_verify_route(const LanRequest& request);
// GET /api/pins/has-admin, /api/pins/enabled and /api/pins/count: false or 0 on any failure.
LanAnswer pins_has_admin_route(const LanRequest& request);
LanAnswer pins_enabled_route(const LanRequest& request);
LanAnswer pins_count_route(const LanRequest& request);
// GET /api/pins/permissions: the ten permission names, without the database.
LanAnswer pins_permissions_route(const LanRequest& request);
// POST /api/pins/hash-exists with `pinHash` and optionally `excludeId`: {"exists"}.
LanAnswer pins_hash_exists_route(const LanRequest& request);

}  // namespace tillora
