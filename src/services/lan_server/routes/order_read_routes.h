#pragma once
// The order reads of client terminals: one order, its lines, the order with its lines and taxes,
// the orders of a date or a date range, the sales history's window of a range, the order stored
// under a checkout's key, and a date's figures. An order is never answered without its lines: the
// three are read in one read transaction, and any failed read answers 500. Orders of one moment
// come newest id first, lines and taxes in the order they were written.
//
// Where they differ from the order commands: rows come as read, every column as stored, where
// the commands answer their typed records; the orders of a date lack the customer's phone and the
// count of discounted lines that the command adds, and the orders of one moment are ordered by
// id, which the commands leave open. A date's figures are the count and total of the orders not
// returned, where the command, which always runs on the terminal itself, counts every order with
// its items.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/orders/{id}: the order with `customer_name`, or null.
LanAnswer order_get_route(const LanRequest& request);
// GET /api/orders/{id}/items: the lines, each with its item's name, category, unit and cost.
LanAnswer order_items_route(const LanRequest& request);
// GET /api/orders/{id}/with-items: the order with `customer_name`, `customer_phone`, `items` and
// `taxes`, or null.
LanAnswer order_with_items_route(const LanRequest& request);
// GET /api/orders/date/{date}: the date's orders with `customer_name`, newest first.
LanAnswer orders_by_date_route(const LanRequest& request);
// GET /api/orders/range?start&end: the orders of the dates between, both included, latest first,
// with `customer_name`, `customer_phone` and `item_discounts_count`.
LanAnswer orders_range_route(const LanRequest& request);
// GET /api/orders/window?start&end&payment_method&customer&sort&direction&offset&limit: the sales
// history's window (services/sales/order_history_window.h), as the terminal's command answers it;
// a refused argument answers 400 with the command's text.
LanAnswer orders_window_route(const LanRequest& request);
// GET /api/order-keys/{key}: {"order_id"} of the order stored under the checkout key, or null; a
// key no till sends is refused 400 "Invalid order key" (services/sales/order_key_check.h).
LanAnswer order_key_route(const LanRequest& request);
// GET /api/orders/stats/{date}: {"count", "total"} of the date's orders not returned.
LanAnswer orders_stats_route(const LanRequest& request);

}  // namespace tillora
