#pragma once
// The price rule of a product, for the items commands and the LAN item routes alike: a cost or
// selling price is 0 (a free product) or more; a negative one would be sold as a negative total
// and booked as negative cash. Checked before the product is written; the bound every stored
// figure keeps is the write's own (db/writes/stored_amounts.h).

#include "db/records/untyped_inputs.h"

namespace tillora {

// Throws InputRefusal "Cost price cannot be negative" or "Selling price cannot be negative", in
// that order.
void require_item_prices(const db::ItemInput& item);

}  // namespace tillora
