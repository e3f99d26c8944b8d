/*
 * Takes payments on credit orders, in full or in part. A request with a payment key is first
 * looked up, and a repeat is answered from what was booked then, with nothing written. Otherwise
 * the debt is checked, the order's owed figure is lowered, the cash-book row is added and the key
 * is filed against that row. A part payment that leaves nothing over is settled like a full one.
 * No transaction is opened here, so the caller has to hold one for these writes to stand or fall
 * together.
 */
#include "db/credit_payments.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "db/cash_book_links.h"
#include "db/credit_orders.h"
#include "db/order_reads.h"
#include "db/query.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "util/cents.h"
#include "util/command_error.h"
#include "util/number_text.h"

namespace tillora::db {
namespace {

constexpr std::string_view k_paid_in_full = "Credit paid in full";

// What the order still owes; refuses an order that cannot be paid.
double owed_on(Connection& connection, std::int64_t order_id) {
    struct Head {
        std::optional<std::string> payment_method;
        std::optional<std::string> status;
        double owed;
    };
    static const std::string sql =
        fmt::format("SELECT payment_method, status, {} as owed FROM orders WHERE id = ?1", k_owed);
    const auto head = fetch_optional(connection, sql, {order_id}, [](const Row& row) {
        return Head{row.opt_text("payment_method"), row.opt_text("status"), row.real("owed")};
    });
    if (!head) throw CommandError("Order not found");
    // An order without a payment method is refused here too, because an empty optional equals no
    // text.
    if (head->payment_method != "credit" || head->status == "returned") {
        throw CommandError("This order is not a credit order");
    }
    // Rounded before the test, so a leftover of 0.004 counts as nothing owed and the order as
    // paid.
    const double owed = round_to_cents(head->owed);
    if (!(owed > 0)) throw CommandError("This order is already paid");
    return owed;
}

// Whole cents, as a double: exact for every amount a till handles, and free of overflow.
double cents(double amount) { return std::round(round_to_cents(amount) * 100.0); }

std::string item_list(Connection& connection, std::int64_t order_id) {
    std::vector<ItemQuantity> lines;
    for (const OrderItem& line : read_order_items(connection, order_id))
        lines.push_back({line.item_name, line.quantity});
    return item_quantity_texts(lines);
}

// The request a payment key was filed with: the order and the amount asked (none: all it owed).
struct PaymentAsked {
    std::int64_t order_id = 0;
    std::optional<double> amount;
};

// The booked amount and the asked one are kept apart: a request to pay everything has no asked
// amount, yet books the whole debt.
struct FiledPayment {
    double amount = 0.0;
    std::optional<std::int64_t> order_id;  // none for a key filed before requests were kept
    std::optional<double> asked_amount;
};

bool same_request(const FiledPayment& filed, const PaymentAsked& asked) {
    if (filed.order_id != asked.order_id) return false;
    // A request for the full debt matches only another such request: one that names 40.00 differs
    // from it even if 40.00 was all that was owed. Two named amounts are compared in whole cents,
    // so stray binary digits do not make a repeat look like a new request.
    if (!filed.asked_amount || !asked.amount) return !filed.asked_amount && !asked.amount;
    return cents(*filed.asked_amount) == cents(*asked.amount);
}

// What the payment stored under the key booked, and what its order still owes. The same key with
// another order or amount is refused, naming the payment it was filed with.
std::optional<CreditPayment> stored_payment(Connection& connection, std::string_view payment_key,
                                            const PaymentAsked& asked) {
    // The amount comes from the cash-book row through the join, so a key whose row is gone finds
    // nothing and the request counts as new.
    const auto filed =
        fetch_optional(connection,
                       "SELECT c.amount, k.order_id, k.asked_amount FROM payment_keys k "
                       "JOIN cash_flow c ON c.id = k.payment_id WHERE k.payment_key = ?1",
                       {payment_key}, [](const Row& row) {
                           return FiledPayment{row.real("amount"), row.opt_integer("order_id"),
                                               row.opt_real("asked_amount")};
                       });
    if (!filed) return std::nullopt;
    // A key filed without its order has nothing to compare, so it skips this test and is answered
    // with its booked amount.
    if (filed->order_id && !same_request(*filed, asked)) {
        throw CommandError(fmt::format(
            "This payment was already stored as a payment of {} on order #{}; its amount or "
            "order has changed since",
            number_text(filed->amount), *filed->order_id));
    }
    // The rest is read as it stands now, not as it was after that payment. If 30.00 was paid on
    // 100.00 and 20.00 since, a repeat of the first answers 30.00 paid and 50.00 remaining. An
    // order settled or returned in the meantime gives no remaining figure.
    static const std::string owed_sql =
        fmt::format("SELECT {} as owed FROM orders WHERE id = ?1 AND {}", k_owed, k_credit_order);
    const auto owed = fetch_optional(connection, owed_sql, {asked.order_id},
                                     [](const Row& row) { return row.real("owed"); });
    if (owed && cents(*owed) > 0) return CreditPayment{filed->amount, *owed};
    return CreditPayment{filed->amount, std::nullopt};
}

// The payment's cash-book row, tied to the key it came with and the request it answers.
void book_payment(Connection& connection, std::string_view date, double amount,
                  std::string_view description, std::optional<std::string_view> payment_key,
                  const PaymentAsked& asked) {
    // The cash-book row goes in first because the key is filed with its id. What is filed is the
    // amount asked, not the one booked, since a repeat is compared by what it asks.
    const std::int64_t row = insert_cash_flow(connection, date, "IN", k_credit_payment_category,
                                              amount, description, k_drawer_method);
    if (payment_key)
        insert_payment_key(connection, *payment_key, row, asked.order_id, asked.amount);
}

// Books the whole of `owed`, which the callers have checked and rounded, and sets the order's debt
// to 0. The request is passed separately, because a part payment that clears the debt also ends
// here.
CreditPayment settle(Connection& connection, std::int64_t order_id, double owed,
                     std::string_view date, std::optional<std::string_view> payment_key,
                     const PaymentAsked& asked) {
    const std::string items = item_list(connection, order_id);
    lower_credit_order(connection, order_id, 0.0, k_paid_in_full);
    book_payment(connection, date, owed, full_credit_payment_description(order_id, items),
                 payment_key, asked);
    return {owed, std::nullopt};
}

}  // namespace

json CreditPayment::to_json() const {
    json answer = {{"amount_paid", amount_paid}, {"success", true}};
    // Present only while something is still owed, so a settled order's answer has no such field
    // instead of a 0.
    if (remaining) answer["remaining"] = *remaining;
    return answer;
}

CreditPayment pay_credit_in_full(Connection& connection, std::int64_t order_id,
                                 std::string_view date,
                                 std::optional<std::string_view> payment_key) {
    const PaymentAsked asked{order_id, std::nullopt};
    // The key has to be looked up before the debt is checked: after a full payment the order owes
    // nothing, and a repeat would be refused as already paid instead of getting its first answer.
    if (payment_key) {
        if (auto stored = stored_payment(connection, *payment_key, asked)) return *stored;
    }
    return settle(connection, order_id, owed_on(connection, order_id), date, payment_key, asked);
}

CreditPayment pay_credit_part(Connection& connection, std::int64_t order_id, double amount,
                              std::string_view date, std::optional<std::string_view> payment_key) {
    const PaymentAsked asked{order_id, amount};
    if (payment_key) {
        if (auto stored = stored_payment(connection, *payment_key, asked)) return *stored;
    }
    const double owed = owed_on(connection, order_id);
    // Written as a negation so that NaN, for which each comparison is false, is refused as well.
    // An amount that rounds to no cents, such as 0.004, is refused too.
    if (!(cents(amount) > 0)) throw CommandError("Payment amount must be greater than 0");
    // Compared in whole cents, so 0.1 + 0.2 paid on a debt of 0.30 is 30 against 30 and passes.
    if (cents(amount) > cents(owed))
        throw CommandError("Payment amount cannot exceed credit amount");
    const double paid = round_to_cents(amount);
    // Rounded again after subtracting: 0.3 - 0.1 in doubles is 0.19999999999999998, which would
    // otherwise be stored as the debt.
    const double remaining = round_to_cents(owed - paid);
    // `asked` still carries the named amount, so the key is filed with it and a repeat of this
    // same part payment is recognised.
    if (!(remaining > 0)) return settle(connection, order_id, owed, date, payment_key, asked);

    const std::string items = item_list(connection, order_id);
    lower_credit_order(connection, order_id, remaining,
                       fmt::format("Partial payment of {} on {}", number_text(paid), date));
    book_payment(connection, date, paid,
                 partial_credit_payment_description(order_id, items, remaining), payment_key,
                 asked);
    return {paid, remaining};
}

}  // namespace tillora::db
