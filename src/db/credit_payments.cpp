#include "db/credit_payments.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "db/cash_book_links.h"
#include "db/order_reads.h"
#include "db/query.h"
#include "db/writes/cash_writes.h"
#include "db/writes/order_writes.h"
#include "util/command_error.h"
#include "util/local_date.h"
#include "util/number_text.h"

namespace tillora::db {
namespace {

constexpr std::string_view k_paid_in_full = "Credit paid in full";

// What the order still owes; refuses an order that cannot be paid.
double owed_on(Connection& connection, std::int64_t order_id) {
    struct Head {
        std::optional<std::string> payment_method;
        std::optional<std::string> status;
        double total_amount;
    };
    const auto head = fetch_optional(
        connection, "SELECT payment_method, status, total_amount FROM orders WHERE id = ?1",
        {order_id}, [](const Row& row) {
            return Head{row.opt_text("payment_method"), row.opt_text("status"),
                        row.real("total_amount")};
        });
    if (!head) throw CommandError("Order not found");
    if (head->payment_method != "credit" || head->status == "returned") {
        throw CommandError("This order is not a credit order");
    }
    return head->total_amount;
}

// Whole cents, as a double: exact for every amount a till handles, and free of overflow.
double cents(double amount) { return std::round(amount * 100.0); }

std::string item_list(Connection& connection, std::int64_t order_id) {
    std::vector<ItemQuantity> lines;
    for (const OrderItem& line : read_order_items(connection, order_id))
        lines.push_back({line.item_name, line.quantity});
    return item_quantity_texts(lines);
}

CreditPayment settle(Connection& connection, std::int64_t order_id, double owed) {
    const std::string items = item_list(connection, order_id);
    settle_credit_order(connection, order_id, k_paid_in_full);
    insert_cash_flow(connection, local_date_today(), "IN", k_credit_payment_category, owed,
                     full_credit_payment_description(order_id, items));
    return {owed, std::nullopt};
}

}  // namespace

json CreditPayment::to_json() const {
    json answer = {{"amount_paid", amount_paid}, {"success", true}};
    if (remaining) answer["remaining"] = *remaining;
    return answer;
}

CreditPayment pay_credit_in_full(Connection& connection, std::int64_t order_id) {
    return settle(connection, order_id, owed_on(connection, order_id));
}

CreditPayment pay_credit_part(Connection& connection, std::int64_t order_id, double amount) {
    const double owed = owed_on(connection, order_id);
    if (!(cents(amount) > 0)) throw CommandError("Payment amount must be greater than 0");
    if (cents(amount) > cents(owed))
        throw CommandError("Payment amount cannot exceed credit amount");
    const double remaining = owed - amount;
    if (cents(remaining) <= 0) return settle(connection, order_id, owed);

    const std::string items = item_list(connection, order_id);
    const std::string today = local_date_today();
    lower_credit_order(connection, order_id, remaining, remaining,
                       fmt::format("Partial payment of {} on {}", number_text(amount), today));
    insert_cash_flow(connection, today, "IN", k_credit_payment_category, amount,
                     partial_credit_payment_description(order_id, items, remaining));
    return {amount, remaining};
}

}  // namespace tillora::db
