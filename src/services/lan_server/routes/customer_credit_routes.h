#pragma once
// The read-only figures that tie customers to their orders and their unpaid credit. A credit
// order is one paid by 'credit' whose status is not 'returned' (a NULL status is no credit order).
//
// They read the statements that the customer and credit commands read (db/reads/credit_reads.h,
// db/reads/customer_reads.h);
// the lists come as the rows read, every column as stored, where the commands answer their typed
// records.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/customers/with-stats: every customer with `order_count` and `credit_balance`.
LanAnswer customers_with_stats_route(const LanRequest& request);
// GET /api/customers/with-credit: the customers who owe, largest balance first.
LanAnswer customers_with_credit_route(const LanRequest& request);
// GET /api/customers/{id}/credit-balance: {"credit_count", "total_credit"}.
LanAnswer customer_credit_balance_route(const LanRequest& request);
// GET /api/customers/{id}/credit-orders: the open credit orders, newest first.
LanAnswer customer_credit_orders_route(const LanRequest& request);
// GET /api/customers/{id}/order-count: {"count"}, 0 on any failure.
LanAnswer customer_order_count_route(const LanRequest& request);

}  // namespace tillora
