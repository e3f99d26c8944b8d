#pragma once
// The sale entry reads of client terminals: every row of `sales`, single sales and order lines
// alike, each with its item's name and category and its customer's name. Entries of one moment
// come newest id first.
//
// Where they differ from the sale commands: an entry whose item is gone is still listed (the
// commands join the items), the entries of one moment are ordered by id, which the commands leave
// open, and the entries come without the commands' unit and customer phone (one entry also
// without its cost price). Rows come as read, every column as stored; the last id is wrapped as
// {"lastId"} where the command answers the bare number.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/sales/date/{date} and /api/sales/range?start&end (both ends included, latest first).
LanAnswer sales_by_date_route(const LanRequest& request);
LanAnswer sales_range_route(const LanRequest& request);
// GET /api/sales/{id}: the entry, or null.
LanAnswer sale_get_route(const LanRequest& request);
// GET /api/sales/last-id: {"lastId"}, 0 without entries.
LanAnswer sales_last_id_route(const LanRequest& request);

}  // namespace tillora
