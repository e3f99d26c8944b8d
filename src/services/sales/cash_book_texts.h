#pragma once
// The texts of the cash-book rows that orders, sales, returns and credit payments book
// themselves, and how a report shows them. Every writer builds its description here; an order's
// text begins with its label (db/reads/cash_book_links.h), by which its rows are found again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tillora {

// Money taken at once: exactly "cash" or "online", case-sensitive. Only such orders and sales
// have a "Sales" row, and every row carries one of the two as where its money is: an order's or a
// sale's row its own method; a manual entry, a credit payment (customers pay credit in cash) and
// the refund of a credit order's overpayment the drawer's.
bool is_paid_method(std::string_view method);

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

}  // namespace tillora
