#pragma once
// Creating an order from a cart, for the terminal's own command and for the LAN route alike: the
// checks of every line against its item, its stock and its cost price, the pricing, and the writes
// (the order, its tax lines, one sale row per line, the stock taken off and, for money taken at
// once, its cash-book row), all in one write transaction. Another till's order cannot slip in
// between a stock check and its decrease, and a failure anywhere leaves nothing behind.
//
// An order that carries a key is stored once. A till whose answer was lost sends the same sale
// with the same key again; that answers the order stored the first time, with its lines as they
// were stored, and writes nothing. The same key with a changed sale (sale_fingerprint.h) is
// refused: the till would otherwise take goods for sold that never were.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/records/order_records.h"
#include "db/records/untyped_inputs.h"
#include "services/sales/order_pricing.h"

namespace tillora {

struct CreatedOrder {
    std::int64_t id = 0;
    std::string date;
    std::optional<std::int64_t> customer_id;
    std::string payment_method;
    double discount_percent = 0.0;
    double subtotal = 0.0;
    double discount_amount = 0.0;
    double tax_amount = 0.0;
    double total_amount = 0.0;
    std::vector<TaxAmountLine> taxes;
    std::int64_t item_count = 0;
    // Only for an order answered again under its key: its lines as stored. A new order's lines
    // are the ones it was sent with.
    std::optional<std::vector<db::OrderItem>> stored_lines;
};

// What differs between the callers: the LAN route writes only "Order #{id}" in the cash book, the
// terminal the order's items, discount and taxes.
struct OrderRules {
    bool short_cash_text = false;
};

// Refuses an invalid date ("Invalid date: ..."), a payment method other than cash, online and
// credit (sale_checks.h), a key already filed with another sale ("This sale was already stored as
// order #{id}; its cart has changed since"), a line that fails its checks, an unknown item ("Item
// not found: {id}"), a quantity that is not above 0, missing or not a number included ("Quantity
// for {name} must be a valid positive number"), short stock ("Insufficient stock for {name}.
// Available: {n}"), a price or a discount below cost, with nothing written.
CreatedOrder create_order(db::Connection& connection, const db::OrderInput& order,
                          const OrderRules& rules = {});

}  // namespace tillora
