#pragma once
// Payments on credit orders, shared by the credit commands and the LAN server's credit routes.
// There is no table of payments: a part payment lowers what the order still owes (its own figure;
// what the order sold stays as it was, so the day it was sold keeps its revenue), a payment of
// everything leaves it owing 0 (settled; it stays a credit sale, so the day it was sold keeps its
// breakdown), and each payment books one "Credit Payment" row in the cash book, on the day it is
// paid. Every amount is rounded to the cent: what is paid, what is left owed and the texts.
//
// Precondition: the caller holds a write transaction (BEGIN IMMEDIATE) on `connection` and commits
// only when the call returns. The order is read inside it, so two payments on one order are
// serialised: the second sees what the first left owed.
//
// Amounts are compared at the cent: a payment that rounds to what is owed settles the order (the
// rounding noise of older part payments included), and no order is left owing less than half
// a cent.
//
// A payment that carries a key is stored once. A till whose answer was lost sends the payment
// again with the same key; that answers the payment stored the first time (what its cash-book row
// booked, and what the order owes now) and writes nothing. The key is looked up before the order
// is checked, as a settled order takes no payment any more. The same key sent with another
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

// Pays what the order still owes, booked on `date` (YYYY-MM-DD, the local day of the payment).
// Refuses with "Order not found", "This order is not a credit order" (not paid "credit", or
// returned in full) or "This order is already paid" (it owes less than half a cent).
CreditPayment pay_credit_in_full(Connection& connection, std::int64_t order_id,
                                 std::string_view date,
                                 std::optional<std::string_view> payment_key = std::nullopt);

// Pays `amount`, rounded to the cent, on the order, booked on `date`. Refuses as above, then with
// "Payment amount must be greater than 0" (below one cent included) or "Payment amount cannot
// exceed credit amount".
CreditPayment pay_credit_part(Connection& connection, std::int64_t order_id, double amount,
                              std::string_view date,
                              std::optional<std::string_view> payment_key = std::nullopt);

}  // namespace tillora::db
