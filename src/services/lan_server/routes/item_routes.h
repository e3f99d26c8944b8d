#pragma once
// The item routes: this terminal's products with their stock as client terminals list, look up,
// create, change and switch them on and off. DELETE only switches: a product is never removed,
// since its sales and production name it.
//
// The reads are the items commands' own statements (db/reads/item_reads.h). Where they differ from
// the items commands, as the client terminals expect: the barcode search finds the text anywhere in
// a barcode, not only at its start. A creation and a change take the body as sent, without the
// commands' trimming of the name and without their refusals of an empty name, a name taken in
// another case and a barcode another product holds; only the columns' own rules (a name taken as
// written, a barcode held) and the bound of stored prices stand, each answered 500 with its text. A
// creation without a category files the product under "General" and answers the stored row with its
// stock; a change and a switch answer {"success": true}. The products of a date have no command.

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
// GET /api/items/window: the items_get_window command's answer (services/catalogue/item_window.h)
// from the query keys of its arguments; a refused argument answers 400 with the command's text.
LanAnswer items_window_route(const LanRequest& request);
// GET /api/items/counts: the items_get_counts command's answer (db/reads/item_window_reads.h).
LanAnswer items_counts_route(const LanRequest& request);
// POST /api/items: the product with its stock row at 0, answered as GET by id.
LanAnswer items_post_route(const LanRequest& request);
// PUT /api/items/{id}: every editable column from the body; an absent unit or category fails on
// the column's NOT NULL.
LanAnswer item_put_route(const LanRequest& request);
// PATCH /api/items/{id}/toggle-status and DELETE /api/items/{id}.
LanAnswer item_toggle_route(const LanRequest& request);

}  // namespace tillora
