/*
 * Builds the description texts of automatic cash-book rows and finds or reads rows by those texts.
 * order_label is the shared root: the builders put it into the text and the matchers compare
 * against it, so a change to its wording would cut stored rows off from their orders.
 * describes_order defines which texts belong to an order, described_order_id relies on it to
 * confirm a parsed number, and order_cash_rows states the same test as index ranges in SQL; the
 * three must change together. shown_cash_description likewise reads the ending that
 * partial_credit_payment_description writes.
 */
#include "db/cash_book_links.h"

#include <fmt/format.h>

#include <charconv>

#include "db/query.h"
#include "util/cents.h"
#include "util/money_text.h"
#include "util/number_text.h"

namespace tillora::db {
namespace {

// The separator goes before each text but the first, so one text stands alone and no texts give an
// empty string. The callers test for an empty list themselves, as they would otherwise write empty
// brackets or a dangling "incl.".
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ", ";
        out += texts[i];
    }
    return out;
}

}  // namespace

std::string order_label(std::int64_t order_id) { return fmt::format("Order #{}", order_id); }

bool is_paid_method(std::string_view method) { return method == "cash" || method == "online"; }

std::string order_description(std::int64_t order_id, std::string_view items,
                              double discount_percent, const std::vector<std::string>& tax_texts) {
    // Order 12 with items "Tea x 2", a discount of 12.5 and the tax text "VAT 5%" gives "Order
    // #12: Tea x 2 (12.5% discount applied) (VAT 5%)". The items are a format argument, not part
    // of the pattern, so braces in a product name are harmless.
    std::string text = fmt::format("{}: {}", order_label(order_id), items);
    if (discount_percent > 0)
        text += fmt::format(" ({}% discount applied)", number_text(discount_percent));
    if (!tax_texts.empty()) text += fmt::format(" ({})", joined(tax_texts));
    return text;
}

std::string payment_change_description(std::int64_t order_id, std::string_view items) {
    return fmt::format("{}: {}", order_label(order_id), items);
}

std::string sale_description(std::string_view item_name, double quantity) {
    return fmt::format("Sale: {} x {}", item_name, quantity_text(quantity));
}

std::string refund_description(std::int64_t order_id, std::string_view return_type,
                               const std::vector<std::string>& tax_labels) {
    // The finished text begins with "Refund for", not with the label, so describes_order does not
    // take a refund for the order's own sale row.
    std::string kind = return_type == "full" ? "Full return" : "Partial return";
    if (!tax_labels.empty()) kind += " incl. " + joined(tax_labels);
    return fmt::format("Refund for {} ({})", order_label(order_id), kind);
}

std::string full_credit_payment_description(std::int64_t order_id, std::string_view items) {
    return fmt::format("Credit payment for {}: {}", order_label(order_id), items);
}

std::string partial_credit_payment_description(std::int64_t order_id, std::string_view items,
                                               double remaining) {
    // The bracket with the remainder must stay the very end of the text, since
    // shown_cash_description looks for this mark and a closing ")" as the last character.
    return fmt::format("Partial credit payment for {}: {} (Remaining: {})", order_label(order_id),
                       items, number_text(round_to_cents(remaining)));
}

std::string shown_cash_description(std::string_view category, std::string_view description) {
    constexpr std::string_view k_mark = "(Remaining: ";
    // The last mark is taken, so the same words inside an item name earlier in the text do not
    // mislead the search.
    const size_t at = description.rfind(k_mark);
    if (category != k_credit_payment_category || at == std::string_view::npos ||
        !description.ends_with(')')) {
        return std::string(description);
    }
    // In "(Remaining: 3.19)" the mark takes 12 of the 17 characters, which leaves 17 - 1 - 12 = 4
    // for "3.19". The mark ends in a blank, so the final ")" lies at or after `start` and the
    // length cannot fall below 0.
    const size_t start = at + k_mark.size();
    const std::string_view digits = description.substr(start, description.size() - 1 - start);
    double remaining = 0;
    // The number must use up all the digits: "1.2.3" parses as 1.2 and stops at the second point,
    // so such a description is returned as stored.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                              remaining, std::chars_format::fixed);
    // Only the plain decimal form the payment writes; "inf" or "nan" stay as they are.
    if (digits.empty() || digits.find_first_not_of("-.0123456789") != std::string_view::npos ||
        error != std::errc() || end != digits.data() + digits.size()) {
        return std::string(description);
    }
    return fmt::format("{}{})", description.substr(0, start), money_text(remaining));
}

bool describes_order(std::string_view description, std::int64_t order_id) {
    const std::string label = order_label(order_id);
    if (!description.starts_with(label)) return false;
    // Must come before the next character is read, as a description that is the label alone has
    // none.
    if (description.size() == label.size()) return true;
    const char next = description[label.size()];
    return next < '0' || next > '9';
}

std::optional<std::int64_t> described_order_id(std::string_view description) {
    constexpr std::string_view k_prefix = "Order #";
    if (!description.starts_with(k_prefix)) return std::nullopt;
    const std::string_view rest = description.substr(k_prefix.size());
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    // Parsing alone would accept too much: "Order #007" parses as 7, but the label rebuilt from it
    // is "Order #7", which the text does not begin with, so the answer is none. A number too large
    // for the id type fails with an error and also gives none.
    if (error != std::errc() || !describes_order(description, id)) return std::nullopt;
    return id;
}

std::vector<std::int64_t> order_cash_rows(Connection& connection, std::int64_t order_id) {
    // Two ranges of the description index hold exactly the texts describes_order accepts: the
    // label alone or followed by a byte below '0', and the label followed by one above '9' (up to
    // the label with its last digit raised). Between them lie the rows of orders 10, 12 or 123
    // when the label is "Order #1". The column compares bytes, as describes_order does.
    const std::string label = order_label(order_id);
    // For order 12 the upper bound becomes "Order #13". A last digit 9 needs no carry: it becomes
    // ":", the byte right after "9", so order 9 ends before "Order #:". The two ranges do not
    // overlap, so UNION ALL returns no id twice.
    std::string past_label = label;
    ++past_label.back();
    // Two statements joined, as SQLite searches an OR of ranges through neither.
    return fetch_all(connection,
                     "SELECT id FROM cash_flow WHERE category = ?1 AND type = 'IN' AND "
                     "description >= ?2 AND description < ?2 || '0' UNION ALL SELECT id FROM "
                     "cash_flow WHERE category = ?1 AND type = 'IN' AND description >= ?2 || ':' "
                     "AND description < ?3 ORDER BY id",
                     {k_sales_category, label, past_label},
                     [](const Row& row) { return row.integer("id"); });
}

std::optional<std::int64_t> sale_cash_row(Connection& connection, std::string_view date,
                                          double amount, std::string_view description) {
    // All values are compared exactly, so the caller must pass the date, amount and text just as
    // they were written. Two equal sales of one date cannot be told apart, and one of their ids is
    // answered. The values are bound by number, which is why the category comes last in the list
    // though ?4 stands early in the text.
    return fetch_optional(connection,
                          "SELECT id FROM cash_flow WHERE date = ?1 AND category = ?4 AND type = "
                          "'IN' AND amount = ?2 "
                          "AND description = ?3 LIMIT 1",
                          {date, amount, description, k_sales_category},
                          [](const Row& row) { return row.integer("id"); });
}

}  // namespace tillora::db
