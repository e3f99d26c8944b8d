/*
 * Builds the complete HTML of a receipt from the order's JSON, the shop's settings, an optional
 * logo and a clock. Small helpers read the JSON tolerantly, so a missing or mistyped member
 * becomes a zero, a fallback text or an absent line instead of an error. Optional blocks are
 * prepared first as strings, empty when they do not apply, and then appended in printing order.
 * Amounts are printed as received and never added up or checked here. The head asks for a page of
 * "80mm auto", the form that roll_paper_width_mm() recognises as a roll.
 */
#include "services/printing/receipt_document.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

#include "util/escape_html.h"
#include "util/money_text.h"
#include "util/number_text.h"
#include "util/unicode_upper.h"

namespace tillora {
namespace {

constexpr std::string_view k_equals_divider =
    "<div class=\"divider\">================================</div>";
constexpr std::string_view k_hyphen_divider =
    "<div class=\"divider\">--------------------------------</div>";

// After the fixed-width Latin face, one face per script that holds all its letters: Arabic
// letters drawn from two fonts (the Urdu final heh is missing from the usual stand-in) do not join.
constexpr std::string_view k_head = R"(<!DOCTYPE html>
<html>
<head>
  <meta charset="UTF-8">
  <style>
    @page { size: 80mm auto; margin: 0; }
    * { margin: 0; padding: 0; box-sizing: border-box; }
    body {
      font-family: 'Courier New', 'Courier', 'Noto Sans Arabic', 'Noto Sans Devanagari', monospace;
      font-size: 16px; font-weight: 900; line-height: 1.5;
      width: 80mm; max-width: 80mm; margin: 0 auto; padding: 8px;
      background: white; color: #000;
      -webkit-print-color-adjust: exact;
    }
    .logo-container { text-align: center; margin-bottom: 8px; width: 100%; }
    .logo-container img { max-width: 180px; max-height: 60px; width: auto; height: auto; display: block; margin: 0 auto; }
    .bakery-name { font-size: 26px; font-weight: 900; text-transform: uppercase; margin-bottom: 4px; }
    .header-tagline { font-size: 16px; font-weight: 900; margin-bottom: 8px; }
    .divider { font-size: 14px; font-weight: 900; margin: 6px 0; }
    .info-line { font-size: 16px; font-weight: 900; margin: 3px 0; }
    .section-header { font-size: 18px; font-weight: 900; text-transform: uppercase; }
    .item-line { font-size: 16px; font-weight: 900; margin-top: 6px; }
    .item-calc { font-size: 14px; font-weight: 900; margin-left: 8px; }
    .total-line { font-size: 18px; font-weight: 900; margin: 4px 0; }
    .grand-total { font-size: 22px; font-weight: 900; }
    .payment-line { font-size: 18px; font-weight: 900; margin: 6px 0; }
    .credit-section { margin: 8px 0; padding: 6px 0; }
    .credit-title { font-size: 16px; font-weight: 900; }
    .credit-amount { font-size: 20px; font-weight: 900; }
    .footer-section { margin-top: 8px; }
    .footer-msg { font-size: 16px; font-weight: 900; }
    .footer-description { font-size: 13px; font-weight: 700; margin-top: 6px; white-space: pre-line; }
    .footer-time { font-size: 14px; font-weight: 900; margin-top: 6px; }
    @media print { body { width: 80mm; padding: 6px; } }
  </style>
</head>
)";

// Returns a shared null value when the key is missing or `object` is no object, so lookups can be
// chained: without "totals", every figure read from it is 0. The result otherwise refers into
// `object`, which must outlive it; do not pass a temporary.
const json& member(const json& object, const char* key) {
    static const json k_absent;
    if (!object.is_object()) return k_absent;
    const auto found = object.find(key);
    return found == object.end() ? k_absent : *found;
}

// Only a JSON number counts; a number sent as text is 0.
double number_of(const json& object, const char* key) {
    const json& value = member(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

// The fallback replaces a missing, null or non-text value, but not an empty text: a customer named
// "" prints as a blank name, not as "Walk-in". The result is raw, so callers escape it before it
// goes into the markup.
std::string text_of(const json& object, const char* key, std::string_view fallback) {
    const json& value = member(object, key);
    return value.is_string() ? value.get<std::string>() : std::string(fallback);
}

// An integer that fits 64 signed bits prints in decimal, a text verbatim, anything else empty.
std::string receipt_no_text(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Tested before is_number_integer(), which is true for unsigned numbers as well.
    // 9223372036854775807 still prints, while 9223372036854775808 gives an empty text instead of
    // wrapping to a negative number.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::to_string(number)
                   : std::string();
    }
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return {};
}

// Two lines of markup for one item: the name with its discount, then quantity, price and total.
// The total is not worked out from the other figures, so it has to arrive with the discount
// already taken off. `currency` must arrive escaped, as nothing escapes it here.
std::string item_lines(const json& item, const std::string& currency) {
    const double discount = number_of(item, "itemDiscount");
    const std::string suffix =
        discount > 0 ? fmt::format(" (-{}%)", number_text(discount)) : std::string();
    return fmt::format(
        "<div class=\"item-line\">{}{}</div>\n<div class=\"item-calc\">{} x {} = {}</div>",
        escape_html(text_of(item, "name", "Unknown")), suffix,
        quantity_text(number_of(item, "qty")), money_text(currency, number_of(item, "price")),
        money_text(currency, number_of(item, "total")));
}

// A line that has been returned, in part or whole, says how much of it came back under its sum.
std::string item_block(const json& item, const std::string& currency) {
    const double returned = number_of(item, "returnedQty");
    // A missing or mistyped quantity reads as 0 and so leaves the plain item lines.
    if (!(returned > 0)) return item_lines(item, currency);
    return fmt::format("{}\n<div class=\"item-calc\">Returned: {}</div>",
                       item_lines(item, currency), quantity_text(returned));
}

// Gives no line for a tax whose amount is missing, not a number, zero or negative, which
// joined_lines() then leaves out. The amount decides, not the rate: a tax of 5 % that comes to 0
// is not printed.
std::optional<std::string> tax_line(const json& tax, const std::string& currency) {
    const json& amount = member(tax, "amount");
    if (!amount.is_number() || !(amount.get<double>() > 0)) return std::nullopt;
    return fmt::format(
        "<div class=\"total-line\">{} ({}%): +{}</div>", escape_html(text_of(tax, "name", "Tax")),
        number_text(number_of(tax, "rate")), money_text(currency, amount.get<double>()));
}

// Calls `each` on the elements in order and joins the lines it returns; `each` must return an
// optional string, where none skips the element. Anything but an array gives an empty text.
template <class Each>
std::string joined_lines(const json& list, Each each) {
    std::string out;
    if (!list.is_array()) return out;
    for (const json& element : list) {
        const std::optional<std::string> line = each(element);
        if (!line) continue;
        // The break goes before a line, not after it, so skipped elements leave no gaps: of three
        // taxes with the second at 0, two lines remain with a single break between them.
        if (!out.empty()) out += '\n';
        out += *line;
    }
    return out;
}

// What has come back of the order: each returned line, the tax refunded with it, the refund and
// what the order comes to after it. Empty when nothing has been returned.
std::string returns_block(const json& returns, const std::string& currency) {
    const json& items = member(returns, "items");
    // The returned items alone decide whether the block appears; refunded taxes or totals without
    // any items print nothing.
    if (!items.is_array() || items.empty()) return {};
    const std::string lines = joined_lines(items, [&](const json& item) {
        return std::optional<std::string>(fmt::format(
            "<div class=\"total-line\">{} x {}: -{}</div>",
            escape_html(text_of(item, "name", "Unknown")), quantity_text(number_of(item, "qty")),
            money_text(currency, number_of(item, "amount"))));
    });
    // Unlike tax_line(), this keeps a tax whose amount is 0, since the lambda gives a line for
    // every element.
    const std::string tax_lines = joined_lines(member(returns, "taxes"), [&](const json& tax) {
        return std::optional<std::string>(fmt::format(
            "<div class=\"total-line\">Tax refund {} ({}%): -{}</div>",
            escape_html(text_of(tax, "name", "Tax")), number_text(number_of(tax, "rate")),
            money_text(currency, number_of(tax, "amount"))));
    });
    std::string block = "<div class=\"section-header\">Returns</div>\n" + lines + '\n';
    // The break is added only along with tax lines, so that none of the block's lines is blank.
    if (!tax_lines.empty()) block += tax_lines + '\n';
    // The minus sign is part of the template here and in the lines above, so refunds are expected
    // as positive amounts. The closing divider belongs to the block and disappears with it.
    block += fmt::format(
        "<div class=\"total-line\">Total refunded: -{}</div>\n<div class=\"grand-total\">NET "
        "TOTAL: "
        "{}</div>\n{}",
        money_text(currency, number_of(returns, "totalRefunded")),
        money_text(currency, number_of(returns, "netTotal")), k_equals_divider);
    return block;
}

// "%I:%M:%S %p" without the locale, which could rename or drop AM and PM.
std::string clock_time(const std::tm& time) {
    // The remainder 0 stands for twelve: hour 0 prints as 12 AM, 12 as 12 PM and 13 as 01 PM.
    const int hour = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
    return fmt::format("{:02}:{:02}:{:02} {}", hour, time.tm_min, time.tm_sec,
                       time.tm_hour < 12 ? "AM" : "PM");
}

std::string printed_stamp(const std::tm& time) {
    // std::tm counts months from 0 and years from 1900, so month 0 prints as 01 and year 100 as
    // 2000. The month comes before the day.
    return fmt::format("{:02}/{:02}/{:04}, {}", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900,
                       clock_time(time));
}

}  // namespace

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r() fills the caller's own struct, whereas localtime() may hand out one shared
    // between threads.
    localtime_r(&now, &local);
    return local;
}

std::string build_receipt_html(const json& data, const ReceiptSettings& settings,
                               const std::optional<std::string>& logo, const LocalClock& clock) {
    // Escaped once for the whole document. The helpers below put it into the markup as it is, so
    // the raw setting must not be passed to them.
    const std::string currency = escape_html(settings.currency);
    const json& items = member(data, "items");
    const std::string items_block = joined_lines(items, [&](const json& item) {
        return std::optional<std::string>(item_block(item, currency));
    });
    const json& totals = member(data, "totals");
    const double discount_percent = number_of(totals, "discountPercent");
    // The percentage decides whether the line appears; a discount amount that comes with 0 % is
    // not shown.
    const std::string discount_line =
        discount_percent > 0
            ? fmt::format("<div class=\"total-line\">Discount ({}%): -{}</div>",
                          number_text(discount_percent),
                          money_text(currency, number_of(totals, "discountAmount")))
            : std::string();
    const std::string tax_lines = joined_lines(
        member(totals, "taxes"), [&](const json& tax) { return tax_line(tax, currency); });

    const json& customer = member(data, "customer");
    const std::string customer_name = text_of(customer, "name", "Walk-in");
    // Only a positive balance prints the credit block, so a customer without debt, or with money
    // in their favour, gets none.
    const double balance = number_of(customer, "creditBalance");
    const std::string credit_block =
        balance > 0
            ? fmt::format(
                  "{}<div class=\"credit-section\"><div class=\"credit-title\">** CREDIT BALANCE "
                  "**</div><div class=\"credit-amount\">Due: {}</div></div>",
                  k_hyphen_divider, money_text(currency, balance))
            : std::string();
    // The logo lands inside a quoted attribute, where an unescaped quote would end the value
    // early.
    const std::string logo_block =
        logo ? fmt::format("<div class=\"logo-container\"><img src=\"{}\" alt=\"Logo\"></div>",
                           escape_html(*logo))
             : std::string();
    const std::string header_block =
        settings.header.empty()
            ? std::string()
            : fmt::format("<div class=\"header-tagline\">{}</div>", escape_html(settings.header));
    const std::string description_block =
        settings.footer_description.empty()
            ? std::string()
            : fmt::format("<div class=\"footer-description\">{}</div>",
                          escape_html(settings.footer_description));
    // The time of day and the printed stamp both come from the `clock` argument, so a caller that
    // passes a fixed clock gets the same document each time. The date line further down is taken
    // from `data` instead.
    const std::string time = clock_time(clock());
    const std::string stamp = printed_stamp(clock());

    // The head is copied in rather than run through fmt::format(), which would read the braces of
    // its CSS as placeholders.
    std::string document(k_head);
    // Appends to `document` by reference. Only the first line of a text with several gets the
    // indent, which makes no difference to the rendered page.
    const auto line = [&document](std::string_view indent, std::string_view text) {
        document += indent;
        document += text;
        document += '\n';
    };
    document += "<body>\n";
    // An empty block still adds a line holding just the indent; between block elements such white
    // space does not show on paper.
    line("  ", logo_block);
    line("  ",
         fmt::format("<div class=\"bakery-name\">{}</div>", escape_html(settings.business_name)));
    line("  ", header_block);
    line("  ", k_equals_divider);
    line("  ", fmt::format("<div class=\"info-line\">Receipt: #{}</div>",
                           escape_html(receipt_no_text(member(data, "receiptNo")))));
    line("  ", fmt::format("<div class=\"info-line\">Date: {}</div>",
                           escape_html(text_of(data, "date", ""))));
    line("  ", fmt::format("<div class=\"info-line\">Time: {}</div>", time));
    line("  ",
         fmt::format("<div class=\"info-line\">Customer: {}</div>", escape_html(customer_name)));
    line("  ", k_equals_divider);
    // Counts the entries of the list, not the pieces sold: two entries with a quantity of 3 each
    // print as 2. Anything but an array counts as 0.
    line("  ", fmt::format("<div class=\"section-header\">Items ({})</div>",
                           items.is_array() ? items.size() : 0));
    line("  ", k_hyphen_divider);
    line("  ", items_block);
    line("  ", k_hyphen_divider);
    line("  ", fmt::format("<div class=\"total-line\">Subtotal: {}</div>",
                           money_text(currency, number_of(totals, "subtotal"))));
    line("  ", discount_line);
    line("  ", tax_lines);
    line("  ", k_equals_divider);
    line("  ", fmt::format("<div class=\"grand-total\">TOTAL: {}</div>",
                           money_text(currency, number_of(totals, "total"))));
    line("  ", k_equals_divider);
    const std::string returned = returns_block(member(data, "returns"), currency);
    // Skipped altogether when empty. Otherwise the block stands between the divider above and its
    // own closing one, ahead of the payment.
    if (!returned.empty()) line("  ", returned);
    // Upper-cased before it is escaped; the other way round the names of the character entities
    // would be upper-cased too.
    line("  ", fmt::format("<div class=\"payment-line\">Payment: {}</div>",
                           escape_html(unicode_upper(text_of(data, "payment", "cash")))));
    line("  ", credit_block);
    line("  ", k_hyphen_divider);
    // Opens the footer's container, which the closing tag further down ends; whatever belongs to
    // the footer has to be added between the two.
    line("  ", "<div class=\"footer-section\">");
    line("    ", fmt::format("<div class=\"footer-msg\">{}</div>", escape_html(settings.footer)));
    line("    ", description_block);
    line("    ", fmt::format("<div class=\"footer-time\">Printed: {}</div>", stamp));
    line("  ", "</div>");
    document += "</body>\n</html>";
    return document;
}

}  // namespace tillora
