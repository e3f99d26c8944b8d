#pragma once
// The PIN user routes: the PIN users of this terminal as the Users card of a client terminal
// administers them. Only PIN hashes (64 lower-case hexadecimal digits) are taken, anything else is
// refused with 400; no answer carries a hash or its stored form. Every write that checks first or
// takes several statements runs in one transaction: a PIN is added with all its permissions or
// not at all, and the last active administrator can be neither deleted nor deactivated, however
// many requests arrive at once (200 {"success": false, "error": ...}).
//
// Where they differ from the PIN user commands, which take the PIN itself: the list is ordered by
// creation alone, where the command puts administrators first; a PIN in use answers 400 "PIN
// already in use" and the lock 429, where a command answers {"success": false, ...}; permissions
// are given as a list in which texts count once and anything else is passed over (no list at all
// is 400 "permissions required" for a change); the permissions of an unknown user are not written;
// and the removal of an unknown user succeeds, where the command refuses "PIN not found". The
// administrator route adds one named "Admin" unless the body names it, with every permission,
// also where PIN users exist, which the command refuses "Admin PIN already exists".

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/pins (by creation) and /api/pins/{id} (with `permissions`, or null).
LanAnswer pins_get_route(const LanRequest& request);
LanAnswer pin_get_route(const LanRequest& request);
// POST /api/pins with `name`, `pinHash`, `createdBy`, `permissions`; POST /api/pins/admin with
// `name` ("Admin" when absent) and `pinHash`, granted every permission. {"id", "success"}; 400
// "PIN already in use" when any PIN is made from the hash.
LanAnswer pins_post_route(const LanRequest& request);
LanAnswer pins_admin_route(const LanRequest& request);
// PUT /api/pins/{id} with `name`.
LanAnswer pin_rename_route(const LanRequest& request);
// POST /api/pins/{id}/change-pin with `pinHash`; refused with 429 while wrong PINs lock the
// checks, as the terminal's own change is.
LanAnswer pin_change_route(const LanRequest& request);
// PUT /api/pins/{id}/permissions with `permissions` (400 "permissions required" without a list).
LanAnswer pin_permissions_route(const LanRequest& request);
// POST /api/pins/{id}/activate and /deactivate; DELETE /api/pins/{id}.
LanAnswer pin_activate_route(const LanRequest& request);
LanAnswer pin_deactivate_route(const LanRequest& request);
LanAnswer pin_delete_route(const LanRequest& request);

}  // namespace tillora
