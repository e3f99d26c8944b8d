/*
 * Builds the descriptions stored with cash-book rows and, for reports, rewrites one kind of them.
 * The builders are plain formatting around the order label, the item texts and the tax texts. The
 * last function works the other way: it finds the remainder inside a stored credit payment text,
 * parses it and shows it as money, and it returns the text unchanged whenever a step does not fit.
 */
#include "services/sales/cash_book_texts.h"

#include <fmt/format.h>

#include <charconv>

#include "db/reads/cash_book_links.h"
#include "util/cents.h"
#include "util/money_text.h"
#include "util/number_text.h"

namespace tillora {
namespace {

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ", ";
        out += texts[i];
    }
    return out;
}

}  // namespace

bool is_paid_method(std::string_view method) {
    return method == db::k_drawer_method || method == db::k_online_method;
}

std::string order_description(std::int64_t order_id, std::string_view items,
                              double discount_percent, const std::vector<std::string>& tax_texts) {
    std::string text = fmt::format("{}: {}", db::order_label(order_id), items);
    if (discount_percent > 0)
        text += fmt::format(" ({}% discount applied)", number_text(discount_percent));
    // The tax texts share one pair of brackets: order 12 with items "Tea x 2", no discount and the
    // texts "A" and "B" gives "Order #12: Tea x 2 (A, B)".
    if (!tax_texts.empty()) text += fmt::format(" ({})", joined(tax_texts));
    return text;
}

std::string payment_change_description(std::int64_t order_id, std::string_view items) {
    return fmt::format("{}: {}", db::order_label(order_id), items);
}

std::string sale_description(std::string_view item_name, double quantity) {
    return fmt::format("Sale: {} x {}", item_name, quantity_text(quantity));
}

std::string refund_description(std::int64_t order_id, std::string_view return_type,
                               const std::vector<std::string>& tax_labels) {
    std::string kind = return_type == "full" ? "Full return" : "Partial return";
    if (!tax_labels.empty()) kind += " incl. " + joined(tax_labels);
    return fmt::format("Refund for {} ({})", db::order_label(order_id), kind);
}

std::string full_credit_payment_description(std::int64_t order_id, std::string_view items) {
    return fmt::format("Credit payment for {}: {}", db::order_label(order_id), items);
}

std::string partial_credit_payment_description(std::int64_t order_id, std::string_view items,
                                               double remaining) {
    // shown_cash_description looks for this exact "(Remaining: " and the closing bracket at the
    // very end, so the two must change together. Rounding comes first so that a difference such as
    // 3.1900000000000004 is stored as 3.19.
    return fmt::format("Partial credit payment for {}: {} (Remaining: {})",
                       db::order_label(order_id), items, number_text(round_to_cents(remaining)));
}

std::string shown_cash_description(std::string_view category, std::string_view description) {
    constexpr std::string_view k_mark = "(Remaining: ";
    // Searched from the end, because an item name earlier in the text could contain the same
    // words.
    const size_t at = description.rfind(k_mark);
    if (category != db::k_credit_payment_category || at == std::string_view::npos ||
        !description.ends_with(')')) {
        return std::string(description);
    }
    const size_t start = at + k_mark.size();
    // What lies between the mark and the final bracket. The length cannot go below zero: the mark
    // ends in a blank, so the closing bracket checked above has to come after it.
    const std::string_view digits = description.substr(start, description.size() - 1 - start);
    double remaining = 0;
    // The fixed format takes no exponent, so "1e-05" stops at the "e", fails the check for a full
    // read and is shown as stored.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                              remaining, std::chars_format::fixed);
    // Only the plain decimal form the payment writes; "inf" or "nan" stay as they are.
    if (digits.empty() || digits.find_first_not_of("-.0123456789") != std::string_view::npos ||
        error != std::errc() || end != digits.data() + digits.size()) {
        return std::string(description);
    }
    // The part kept in front includes the mark itself, so only the digits are replaced and the
    // bracket is put back.
    return fmt::format("{}{})", description.substr(0, start), money_text(remaining));
}

}  // namespace tillora
