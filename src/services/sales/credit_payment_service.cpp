/*
 * Takes a payment on a credit order, lowering what the order owes and booking the money as a
 * cash-book row. A payment already filed under the caller's key is answered from the store without
 * booking again; otherwise the amount is checked against the debt and either settles the order or
 * leaves a remainder. record_credit_payment opens no transaction itself, so its caller must hold
 * one for the order, the row and the key to be stored together; pay_credit is the form that does
 * this.
 */
#include "services/sales/credit_payment_service.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/reads/credit_reads.h"
#include "db/reads/order_reads.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "services/sales/cash_book_texts.h"
#include "util/cents.h"
#include "util/local_date.h"
#include "util/number_text.h"

namespace tillora {
namespace {

constexpr std::string_view k_paid_in_full = "Credit paid in full";

// What the order still owes; refuses an order that cannot be paid.
double owed_on(db::Connection& connection, std::int64_t order_id) {
    const auto head = db::read_paid_order_head(connection, order_id);
    if (!head) throw CreditOrderNotFound();
    if (head->payment_method != "credit" || head->status == "returned") {
        throw CommandError("This order is not a credit order");
    }
    // Rounded before the test, so a leftover below half a cent counts as paid.
    const double owed = round_to_cents(head->owed);
    if (!(owed > 0)) throw CommandError("This order is already paid");
    return owed;
}

// Whole cents, as a double: exact for every amount a till handles, and free of overflow.
double cents(double amount) { return std::round(round_to_cents(amount) * 100.0); }

std::string item_list(db::Connection& connection, std::int64_t order_id) {
    std::vector<db::ItemQuantity> lines;
    for (const db::OrderItem& line : db::read_order_items(connection, order_id))
        lines.push_back({line.item_name, line.quantity});
    return db::item_quantity_texts(lines);
}

bool same_request(const db::FiledPayment& filed, const CreditPaymentInput& asked) {
    if (filed.order_id != asked.order_id) return false;
    // No amount means "pay all that is owed". Two such requests match, but one with an amount
    // never matches one without, even if both came to the same sum.
    if (!filed.asked_amount || !asked.amount) return !filed.asked_amount && !asked.amount;
    return cents(*filed.asked_amount) == cents(*asked.amount);
}

// What the payment stored under the key booked, and what its order still owes. The same key with
// another order or amount is refused, naming the payment it was filed with.
std::optional<CreditPayment> stored_payment(db::Connection& connection,
                                            std::string_view payment_key,
                                            const CreditPaymentInput& asked) {
    const auto filed = db::read_filed_payment(connection, payment_key);
    if (!filed) return std::nullopt;
    // A filed payment without an order id has nothing to compare, and the message below needs that
    // id.
    if (filed->order_id && !same_request(*filed, asked)) {
        throw CommandError(fmt::format(
            "This payment was already stored as a payment of {} on order #{}; its amount or "
            "order has changed since",
            number_text(filed->amount), *filed->order_id));
    }
    // The remainder is read now and not as it stood at the payment. With 10 owed, 4 paid under
    // this key and 3 paid later, a repeat of the first request answers 4 paid and 3 remaining.
    const auto owed = db::read_credit_owed(connection, asked.order_id);
    if (owed && cents(*owed) > 0) return CreditPayment{filed->amount, *owed};
    return CreditPayment{filed->amount, std::nullopt};
}

// The payment's cash-book row, tied to the key it came with and the request it answers.
void book_payment(db::Connection& connection, std::string_view date, double amount,
                  std::string_view description, const CreditPaymentInput& asked) {
    // The row goes in first because the key is stored with its id.
    const std::int64_t row =
        db::insert_cash_flow(connection, date, "IN", db::k_credit_payment_category, amount,
                             description, db::k_drawer_method);
    if (asked.payment_key) {
        // Files the amount as asked, which is empty for a payment in full, not the amount booked;
        // same_request compares a repeat with exactly this.
        db::insert_payment_key(connection, *asked.payment_key, row, asked.order_id, asked.amount);
    }
}

CreditPayment settle(db::Connection& connection, const CreditPaymentInput& input, double owed,
                     std::string_view date) {
    const std::string items = item_list(connection, input.order_id);
    db::lower_credit_order(connection, input.order_id, 0.0, k_paid_in_full);
    // Books the whole debt, whether the request named no amount or one equal to it to the cent.
    book_payment(connection, date, owed, full_credit_payment_description(input.order_id, items),
                 input);
    return {owed, std::nullopt};
}

}  // namespace

json CreditPayment::to_json() const {
    json answer = {{"amount_paid", amount_paid}, {"success", true}};
    // A settled order's answer has no "remaining" key at all, rather than a 0.
    if (remaining) answer["remaining"] = *remaining;
    return answer;
}

CreditPayment record_credit_payment(db::Connection& connection, const CreditPaymentInput& input,
                                    std::string_view date) {
    // Must come before the debt is read: if the first request settled the order, owed_on would
    // refuse its repeat as already paid.
    if (input.payment_key) {
        if (auto stored = stored_payment(connection, *input.payment_key, input)) return *stored;
    }
    const double owed = owed_on(connection, input.order_id);
    if (!input.amount) return settle(connection, input, owed, date);

    const double amount = *input.amount;
    // Compared in whole cents, so 0.004 is refused as 0, and a NaN fails the test too.
    if (!(cents(amount) > 0)) throw CommandError("Payment amount must be greater than 0");
    // Whole cents keep stray fractions out of the comparison: with 7.19 owed, 7.194 is also 719
    // cents and passes, while 7.20 is refused.
    if (cents(amount) > cents(owed))
        throw CommandError("Payment amount cannot exceed credit amount");
    const double paid = round_to_cents(amount);
    // 7.19 less 4 gives 3.1900000000000004 in doubles; rounded, the order is left owing 3.19.
    const double remaining = round_to_cents(owed - paid);
    if (!(remaining > 0)) return settle(connection, input, owed, date);

    const std::string items = item_list(connection, input.order_id);
    // The order is given its new debt, not the amount to take off.
    db::lower_credit_order(connection, input.order_id, remaining,
                           fmt::format("Partial payment of {} on {}", number_text(paid), date));
    book_payment(connection, date, paid,
                 partial_credit_payment_description(input.order_id, items, remaining), input);
    return {paid, remaining};
}

CreditPayment pay_credit(db::Connection& connection, const CreditPaymentInput& input) {
    const std::string date = local_date_today();
    db::Transaction transaction(connection);
    const CreditPayment payment = record_credit_payment(connection, input, date);
    // A refusal thrown above leaves the function before this line, so nothing of a refused payment
    // is committed.
    transaction.commit();
    return payment;
}

}  // namespace tillora
