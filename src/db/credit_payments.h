#pragma once
// Payments on credit orders, shared by the credit commands and the LAN server's credit routes.
// There is no table of payments: a part payment lowers what the order still owes (its own figure;
// what the order sold stays as it was, so the day it was sold keeps its revenue), a payment of
// everything turns the order and its lines into a cash sale, and each payment books one "Credit
// Payment" row in the cash book, on the day it is paid.
//
// Precondition: the caller holds a write transaction (BEGIN IMMEDIATE) on `connection` and commits
// only when the call returns. The order is read inside it, so two payments on one order are
// serialised: the second sees what the first left owed.
//
// Amounts are compared at the cent: a payment that rounds to what is owed settles the order (the
// rounding noise of earlier part payments included), and no order is left owing less than half
// a cent.
//
// A payment that carries a key is stored once. A till whose answer was lost sends the payment
// again with the same key; that answers the payment stored the first time (what its cash-book row
// booked, and what the order owes now) and writes nothing. The key is looked up before the order
// is checked, as a settled order is no credit order any more. The same key sent with another
// order or amount is refused, "This payment was already stored as a payment of {amount} on order
// #{id}; its amount or order has changed since", and writes nothing. A key filed before the
// request was kept answers its payment as stored: the answer tells what was booked.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora::db {

struct CreditPayment {
    double amount_paid = 0.0;
    std::optional<double> remaining;  // only when something is still owed

    // {amount_paid, remaining (when owed), success: true}.
    json to_json() const;
};

// Pays what the order still owes. Refuses with "Order not found" or "This order is not a credit
// order" (not paid "credit", or returned in full).
CreditPayment pay_credit_in_full(Connection& connection, std::int64_t order_id,
                                 std::optional<std::string_view> payment_key = std::nullopt);

// Pays `amount` on the order. Refuses as above, then with "Payment amount must be greater than 0"
// (below one cent included) or "Payment amount cannot exceed credit amount".
CreditPayment pay_credit_part(Connection& connection, std::int64_t order_id, double amount,
                              std::optional<std::string_view> payment_key = std::nullopt);

}  // namespace tillora::db
