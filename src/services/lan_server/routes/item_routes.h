#pragma once
// The item routes: this terminal's products with their stock as client terminals list, look up,
// create, change and switch them on and off. DELETE only switches: a product is never removed,
// since its sales and production name it.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/items, /api/items/active, /api/items/{id}, /api/items/barcode/{barcode},
// /api/items/search/barcode/{barcode} (at most 10) and /api/items/date/{date}.
LanAnswer items_get_route(const LanRequest& request);
LanAnswer items_active_route(const LanRequest& request);
LanAnswer item_get_route(const LanRequest& request);
LanAnswer item_by_barcode_route(const LanRequest& request);
LanAnswer items_search_barcode_route(const LanRequest& request);
LanAnswer items_by_date_route(const LanRequest& request);
// POST /api/items: the product with its stock row at 0, answered as GET by id.
LanAnswer items_post_route(const LanRequest& request);
// PUT /api/items/{id}: every editable column from the body; an absent unit or category fails on
// the column's NOT NULL.
LanAnswer item_put_route(const LanRequest& request);
// PATCH /api/items/{id}/toggle-status and DELETE /api/items/{id}.
LanAnswer item_toggle_route(const LanRequest& request);

}  // namespace tillora
