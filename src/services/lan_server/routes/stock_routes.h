#pragma once
// The stock routes: the stock levels of this terminal's products and the hand adjustment client
// terminals make. An adjustment moves the stock as the terminal's own does (stamping its
// `last_updated`) and records it as a production entry with the signed quantity, both in one
// transaction; unlike the terminal's own, a removal beyond the stock is not refused but stops
// the level at 0. An adjustment of an unknown product writes nothing and answers success where
// the command refuses "Item not found", a quantity that is not a number is recorded as 0 where
// the command refuses its arguments, and the answer is {"success": true} without `newStock`.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/stock (active products), /api/stock/low (at or under their threshold) and
// /api/stock/{id} (any status, or null): product rows with `current_quantity`.
LanAnswer stock_get_route(const LanRequest& request);
LanAnswer stock_low_route(const LanRequest& request);
LanAnswer stock_item_route(const LanRequest& request);
// GET /api/stock/low/head/{limit}: the terminal's own low-stock list cut to its first `limit`
// products (none for a negative one), lowest stock first, as {items, count}.
LanAnswer stock_low_head_route(const LanRequest& request);
// GET /api/stock/figures: the inventory_get_figures command's answer
// (db/reads/stock_figures_reads.h).
LanAnswer stock_figures_route(const LanRequest& request);
// POST /api/stock/{id}/adjust and PATCH /api/items/{id}/stock with `quantity` (0 when absent) and
// `notes` ("Stock adjustment" when absent). An id without a product changes nothing.
LanAnswer stock_adjust_route(const LanRequest& request);

}  // namespace tillora
