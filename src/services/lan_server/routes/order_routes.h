#pragma once
// The order creation route: a client terminal's sale, stored through the same order service as
// the terminal's own checkout, so that a client till sells exactly what a standalone till would.
// The service's refusals answer 400 with their own words, which reach the client's page.
//
// Where it differs from orders_create: an order without lines is refused "items required", a
// line's figures are also read under the short names other client programs send (`qty`, `price`,
// `item_discount`), the cash-book row says only "Order #{id}", and the answer holds the id and
// the four amounts, not the stored order with its lines and taxes.

#include "services/lan_server/lan_route.h"

namespace tillora {

// POST /api/orders with the order object of the sales page (lines may also name their figures
// `qty`, `price` and `item_discount`); a body without lines is refused 400 "items required". The
// answer holds `discount_amount`, `id`, `subtotal`, `tax_amount` and `total_amount`; an order key
// already stored answers that order and writes nothing.
LanAnswer orders_post_route(const LanRequest& request);

}  // namespace tillora
