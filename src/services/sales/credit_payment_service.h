#pragma once
// Paying what a credit order owes, for the terminal's own commands and for the LAN routes alike.
// There is no table of payments: a part payment lowers what the order still owes (its own figure;
// what the order sold stays as it was, so the day it was sold keeps its revenue), a payment of
// everything leaves it owing 0 (settled; it stays a credit sale, so the day it was sold keeps its
// breakdown), and each payment books one "Credit Payment" row in the cash book, on the day it is
// paid. Every amount is rounded to the cent: what is paid, what is left owed and the texts.
//
// The order is read inside the payment's write transaction, so two payments on one order are
// serialised: the second sees what the first left owed, and neither can overpay or lose an update.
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
#include <string>
#include <string_view>

#include "db/connection.h"
#include "util/command_error.h"
#include "util/json_writer.h"

namespace tillora {

struct CreditPaymentInput {
    std::int64_t order_id = 0;
    std::optional<double> amount;  // none: everything the order owes
    std::optional<std::string> payment_key;
};

struct CreditPayment {
    double amount_paid = 0.0;
    std::optional<double> remaining;  // only when something is still owed

    // {amount_paid, remaining (when owed), success: true}.
    json to_json() const;
};

// The refusal of a payment on an order that does not exist, apart from the others so that a LAN
// route can answer it as a missing resource.
class CreditOrderNotFound : public CommandError {
  public:
    CreditOrderNotFound() : CommandError("Order not found") {}
};

// Pays the order, dated today, in a write transaction of its own. Refuses with
// CreditOrderNotFound, "This order is not a credit order" (not paid "credit", or returned in full)
// or "This order is already paid" (it owes less than half a cent); a part payment then with
// "Payment amount must be greater than 0" (below one cent, or no number at all) or "Payment
// amount cannot exceed credit amount". A refusal writes nothing.
CreditPayment pay_credit(db::Connection& connection, const CreditPaymentInput& input);

// The same checks and writes inside the write transaction that the caller holds, dated `date`
// (YYYY-MM-DD): the sample data's payments, made on days of the past. Rolling back a refusal is
// the caller's.
CreditPayment record_credit_payment(db::Connection& connection, const CreditPaymentInput& input,
                                    std::string_view date);

}  // namespace tillora
