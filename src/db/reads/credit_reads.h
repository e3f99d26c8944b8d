#pragma once
// The credit family's reads, each written once for the terminal's credit commands, the LAN
// server's routes and the credit payment service alike, so that a till and the server answer the
// same: what is owed in all and by one customer, the credits page's summary, the customers who owe,
// the unpaid credit orders, and what a payment reads of its order and its key. Every figure uses
// the one definition of a credit order (credit_orders.h). A database failure throws; no figure
// stands in for one that failed.
//
// A list is shared as its statement: the commands read its rows into their typed records, the
// routes answer them as read, every column as stored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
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

// {credit_count, total_credit} of one customer; an unknown customer owes 0.0 on 0 orders.
json customer_credit_balance(DbPool& pool, std::int64_t customer_id);

// {customers_with_credit, oldest_credit_date, total_credit, total_credit_orders} over the credit
// orders that name a customer, in one statement.
json credit_summary(DbPool& pool);

// Every unpaid credit order with `customer_name` and `customer_phone`, latest date first and
// orders of one date newest first.
const std::string& credit_orders_sql();

// One customer's unpaid credit orders (?1) with `customer_name`, newest first.
const std::string& customer_credit_orders_sql();

// Every customer who owes (`customers` columns, `credit_balance`, `credit_orders_count`,
// `last_credit_date`), largest balance first; inactive customers are listed.
const std::string& customers_with_credit_sql();

// Every customer (`customers` columns) with `order_count` and `credit_balance` (0.0 when nothing
// is owed), by name.
const std::string& customers_with_stats_sql();

// What a credit payment reads of its order: how it was paid, its status and what it owes,
// whatever it is; none for an unknown order.
struct PaidOrderHead {
    std::optional<std::string> payment_method;
    std::optional<std::string> status;
    double owed = 0.0;
};
std::optional<PaidOrderHead> read_paid_order_head(Connection& connection, std::int64_t order_id);

// What a credit order owes as stored; none when the order is unknown or no credit order.
std::optional<double> read_credit_owed(Connection& connection, std::int64_t order_id);

// The payment filed under a payment key: what its cash-book row booked and the request it came
// with (the order, and the amount asked, none for everything owed); none for a key never filed.
// A key filed before requests were kept has no order.
struct FiledPayment {
    double amount = 0.0;
    std::optional<std::int64_t> order_id;
    std::optional<double> asked_amount;
};
std::optional<FiledPayment> read_filed_payment(Connection& connection,
                                               std::string_view payment_key);

}  // namespace tillora::db
