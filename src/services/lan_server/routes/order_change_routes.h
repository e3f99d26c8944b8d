#pragma once
// The changes client terminals make to a stored order: its deletion, which gives its lines back
// to stock, and its payment method. Each is one write transaction, so a refused deletion (an
// order that has returns) leaves stock, lines and taxes as they were. Neither touches the cash
// book, and an order that does not exist changes nothing.
//
// That is where they differ from orders_delete and orders_update_payment, which a client
// terminal refuses rather than forwards: the commands refuse "Order not found", remove a paid
// order's cash-book rows with it, and follow a change between paid and unpaid in the cash book.
// A payment change without a method text sets "cash", and both answer {"success": true}.

#include "services/lan_server/lan_route.h"

namespace tillora {

// DELETE /api/orders/{id}: {"success": true}; 500 for an order that has returns.
LanAnswer order_delete_route(const LanRequest& request);
// PATCH /api/orders/{id}/payment with `paymentMethod`, else `payment_method`, else "cash".
LanAnswer order_payment_route(const LanRequest& request);

}  // namespace tillora
