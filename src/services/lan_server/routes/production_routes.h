#pragma once
// The production routes: entries of made or received quantities that client terminals record,
// change, remove and list. The stock follows each entry (an addition creates a missing stock row;
// a removal is not stopped at 0) and every change is one transaction with its stock moves, so a
// refused write moves no stock.
//
// Where they differ from the production commands: only a missing `item_id` is refused (400), not
// what the commands refuse (an empty or unreal date, a new entry's quantity not above 0, an
// unknown product), and a product without a row is charged at cost 0. A change keeps the
// stored notes, takes the stored product and quantity where the body has none and leaves
// `updated_at` alone; an unknown entry answers 404 to a change and success to a removal, where
// the commands refuse "Production entry not found". A creation answers the written fields
// without the notes and the product's name, a change and a removal {"success": true}.

#include "services/lan_server/lan_route.h"

namespace tillora {

// POST /api/production: `item_id` (a whole number, else 400 "item_id required"), `date`,
// `quantity`, `notes`; {"date", "id", "item_id", "quantity", "total_cost"}.
LanAnswer production_post_route(const LanRequest& request);
// PUT /api/production/{id}: `item_id`, `quantity` (both kept when absent) and `date`; the notes
// stay. 404 "Not found" without the entry.
LanAnswer production_put_route(const LanRequest& request);
// DELETE /api/production/{id}: its quantity leaves the stock with it.
LanAnswer production_delete_route(const LanRequest& request);
// GET /api/production/range?start&end and /api/production/date/{date}: entries with their
// product's name, category and unit, latest first.
LanAnswer production_range_route(const LanRequest& request);
LanAnswer production_by_date_route(const LanRequest& request);

}  // namespace tillora
