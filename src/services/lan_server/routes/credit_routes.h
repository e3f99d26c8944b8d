#pragma once
// The credit routes: a client till's credits and sales-history pages pay this terminal's credit
// orders and read what is owed, through the terminal's own payments and reads. A payment runs in
// one write transaction that reads what is owed again, so two payments at once never both pass.
//
// Only the request and the refusal differ from the credit commands: the order is the path's id,
// a part payment without a number is refused "amount required", and a refusal of the terminal's
// payments is an HTTP status (404 for "Order not found", 400 otherwise) with the same text. The
// credit orders come as the rows the query reads, every column as stored.

#include "services/lan_server/lan_route.h"

namespace tillora {

// POST /api/credit/orders/{id}/pay-full and .../pay-partial {"amount"}: {amount_paid, remaining
// (while owed), success}; 404 "Order not found", 400 with the terminal's refusal texts and
// "amount required" for a body without a number.
LanAnswer credit_pay_full_route(const LanRequest& request);
LanAnswer credit_pay_partial_route(const LanRequest& request);
// GET /api/credit/total-balance, /api/credit/summary and /api/credit/orders; a failed read
// answers 500, never a zero.
LanAnswer credit_total_balance_route(const LanRequest& request);
LanAnswer credit_summary_route(const LanRequest& request);
LanAnswer credit_orders_route(const LanRequest& request);

}  // namespace tillora
