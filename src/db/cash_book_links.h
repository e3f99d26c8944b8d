#pragma once
// How automatic cash-book rows are tied to the order or sale that wrote them. There is no link
// column: the category, the type and the description text are the link, so every writer builds
// its description here and every command that finds its row again uses the matchers here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace tillora::db {

constexpr std::string_view k_sales_category = "Sales";
constexpr std::string_view k_credit_payment_category = "Credit Payment";
constexpr std::string_view k_sales_return_category = "Sales Return";

// Money taken at once: exactly "cash" or "online", case-sensitive. Only such orders and sales
// have a "Sales" row, and every row carries one of the two as where its money is: an order's or a
// sale's row its own method; a manual entry, a credit payment (customers pay credit in cash) and
// the refund of a credit order's overpayment the drawer's.
bool is_paid_method(std::string_view method);
constexpr std::string_view k_drawer_method = "cash";
constexpr std::string_view k_online_method = "online";

// "Order #{id}", the whole cash-book text of an order taken through the LAN route.
std::string order_label(std::int64_t order_id);

// "Order #{id}: {items}", then " ({percent}% discount applied)" when the percent is above 0, then
// " ({tax texts joined by ", "})" when there are tax texts. `items` is the joined item texts.
std::string order_description(std::int64_t order_id, std::string_view items,
                              double discount_percent, const std::vector<std::string>& tax_texts);

// "Order #{id}: {items}", written when an unpaid order becomes paid.
std::string payment_change_description(std::int64_t order_id, std::string_view items);

// "Sale: {name} x {quantity}", with a blank on each side of the x.
std::string sale_description(std::string_view item_name, double quantity);

// "Refund for Order #{id} (Full return|Partial return[ incl. {labels}])": "Full return" only for
// the type exactly "full".
std::string refund_description(std::int64_t order_id, std::string_view return_type,
                               const std::vector<std::string>& tax_labels);

// "Credit payment for Order #{id}: {items}".
std::string full_credit_payment_description(std::int64_t order_id, std::string_view items);

// "Partial credit payment for Order #{id}: {items} (Remaining: {remaining})", the remainder
// rounded to the cent ("1007.32", never "1007.3199999999999").
std::string partial_credit_payment_description(std::int64_t order_id, std::string_view items,
                                               double remaining);

// The description as a report shows it. A partial credit payment's row of an older release ends
// in "(Remaining: {})" with the remainder as the payment left it (3.1900000000000004 after 7.19
// owed and 4 paid); that remainder is shown as money ("3.19"). Every other description is shown
// as stored.
std::string shown_cash_description(std::string_view category, std::string_view description);

// True when the description begins with "Order #" and the id, and the character after the id, if
// any, is not a digit: order 1 never claims the rows of orders 10, 12 or 123.
bool describes_order(std::string_view description, std::int64_t order_id);

// The order that a text describes_order accepts is about; none for any other text.
std::optional<std::int64_t> described_order_id(std::string_view description);

// The ids of the order's "Sales" IN rows (those whose description describes_order accepts), in
// the order they were written.
std::vector<std::int64_t> order_cash_rows(Connection& connection, std::int64_t order_id);

// The first "Sales" IN row with exactly this date, amount and description, as a single sale wrote
// it; nothing when the row was edited, deleted or its item renamed since.
std::optional<std::int64_t> sale_cash_row(Connection& connection, std::string_view date,
                                          double amount, std::string_view description);

}  // namespace tillora::db
