#pragma once
// The return reads of client terminals: one return with its lines, the returns of an order, what
// has been returned of each of its products and the refunds beside the order's total. A return
// is never answered without its lines: both are read in one read transaction, and any failed read
// answers 500. Returns of one moment come newest id first, lines in the order they were written,
// so that a receipt shows the return just made.
//
// Where they differ from the return commands: the returns of an order come without the command's
// `items_summary`, and the order's status is {returned_amount, order_total}, 0 for none, where
// the command answers {total_returned}, null for none. Rows come as read, every column as stored.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/returns/{id}: the return with `items`, or null.
LanAnswer return_get_route(const LanRequest& request);
// GET /api/returns/order/{id}: the order's returns, newest first.
LanAnswer returns_of_order_route(const LanRequest& request);
// GET /api/returns/order/{id}/returned-items: per product, `item_id`, `item_name`,
// `returned_quantity` and `returned_amount` over every return of the order.
LanAnswer returned_items_route(const LanRequest& request);
// GET /api/returns/order-status/{id}: {"order_total", "returned_amount"}, 0 for no order.
LanAnswer return_order_status_route(const LanRequest& request);

}  // namespace tillora
