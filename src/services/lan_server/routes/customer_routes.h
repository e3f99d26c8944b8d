#pragma once
// The customer routes: this terminal's customers as client terminals list, search, create, edit,
// switch and delete them. The schema is the only guard: a taken or missing phone and the deletion
// of a customer whom an order names are refused by the database.
//
// The reads are the customers commands' own statements (db/reads/customer_reads.h), but for the
// search, which finds customers of every status and is not cut to ten. Where the writes differ
// from the customers commands: a creation and an edit store the name, phone and
// address as sent, without the commands' trimming and their refusals of an empty name and a
// malformed phone, and leave a taken phone to the table's unique column; a deletion skips the
// commands' refusals of a customer with sales or unpaid credit orders, so only the database's
// foreign key stands. The writes answer what was sent or {"success": true}, never a re-read row.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/customers, /api/customers/active, /api/customers/{id} (or null),
// /api/customers/date/{date} and /api/customers/search?q (name or phone, LIKE "%q%").
LanAnswer customers_get_route(const LanRequest& request);
LanAnswer customers_active_route(const LanRequest& request);
LanAnswer customer_get_route(const LanRequest& request);
LanAnswer customers_by_date_route(const LanRequest& request);
LanAnswer customers_search_route(const LanRequest& request);
// POST /api/customers with `name`, `phone`, `address`: {"address", "id", "name", "phone"} with the
// values as sent (null when absent).
LanAnswer customers_post_route(const LanRequest& request);
// PUT /api/customers/{id}, PATCH /api/customers/{id}/toggle-status, DELETE /api/customers/{id}.
LanAnswer customer_put_route(const LanRequest& request);
LanAnswer customer_toggle_route(const LanRequest& request);
LanAnswer customer_delete_route(const LanRequest& request);

}  // namespace tillora
