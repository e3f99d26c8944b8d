#pragma once
// The business-wide credit figures shared by the terminal's credit commands and the LAN routes, so
// that a till and the server answer the same: what is owed in all, the credits page's summary and
// every unpaid credit order. A database failure throws; no figure stands in for one that failed.

#include <string>
#include <string_view>

#include "db/pool.h"
#include "util/json_writer.h"

namespace tillora::db {

// Whether a credit statement reads `orders` alone or as `orders o` beside other tables.
enum class OrdersAlias { none, o };

// A statement with the unpaid credit-order condition (credit_orders.h) spliced in place of
// "{credit}" and what an order owes in place of "{owed}", both in the form for `alias`.
std::string credit_statement(std::string_view sql, OrdersAlias alias);

// {credit_count, total_credit}; walk-in credit sales (no customer) count here.
json credit_total_balance(DbPool& pool);

// {customers_with_credit, oldest_credit_date, total_credit, total_credit_orders} over the credit
// orders that name a customer, in one statement.
json credit_summary(DbPool& pool);

// Every unpaid credit order with `customer_name` and `customer_phone`, latest date first and
// orders of one date newest first.
const std::string& credit_orders_sql();

}  // namespace tillora::db
