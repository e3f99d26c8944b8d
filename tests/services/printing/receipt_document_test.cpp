// The receipt document against golden files, built with a fixed clock. Set
// TILLORA_UPDATE_GOLDEN=1 to rewrite the files after a deliberate change, then read the diff.

#include "services/printing/receipt_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/text_in_order.h"

namespace tillora {
namespace {

// Handed to the builder as its clock, so the printed time never varies between runs. tm counts
// years from 1900 and months from 0, so tm_mon 2 is March: the receipt reads 03/01/2026, 02:05:09
// PM.
std::tm fixed_time() {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 1;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    return time;
}

// Filled by position, so the order of these strings must follow the fields of ReceiptSettings. The
// first is the currency put before each amount, as in "PKR 90.50".
const ReceiptSettings k_defaults{"PKR", "My Business", "", "Thank you for your purchase!", ""};

// A cash sale without a customer that adds up: 2 Bread at 4.5 are 9, and 1 Milk at 3 makes 12.
// Whatever keys `fields` holds take the place of the ones here.
json sale(json fields) {
    json data = {{"items",
                  {{{"name", "Bread"}, {"qty", 2}, {"price", 4.5}, {"total", 9}},
                   {{"name", "Milk"}, {"qty", 1}, {"price", 3}, {"total", 3}}}},
                 {"totals",
                  {{"subtotal", 12},
                   {"discountPercent", 0},
                   {"discountAmount", 0},
                   {"taxes", json::array()},
                   {"taxAmount", 0},
                   {"total", 12}}},
                 {"payment", "cash"},
                 {"date", "2026-03-01"},
                 {"receiptNo", 42},
                 {"customer", nullptr}};
    // sale({}) passes a null json, on which update() would throw, hence the check. The update is
    // shallow: a case that gives "totals" replaces the whole object, so any tax or discount key it
    // leaves out is absent from the data rather than zero.
    if (fields.is_object()) data.update(fields);
    return data;
}

// Built from the source directory, so the test finds the files from any working directory and an
// update rewrites them in the source tree itself.
std::string golden_path(const std::string& name) {
    return std::string(TILLORA_SOURCE_DIR) + "/tests/services/printing/receipts/" + name + ".html";
}

TEST(BuildReceiptHtml, MatchesTheGoldenFiles) {
    struct Case {
        const char* name;
        json data;
        ReceiptSettings settings;
        std::optional<std::string> logo;
    };
    // Unlike the defaults, every setting has text here, and the last one holds a line break.
    const ReceiptSettings shop{"Rs.", "Corner Bakery", "Fresh every morning", "See you soon",
                               "Open 7-22\nNo refunds"};
    // In discount_and_taxes, 40 less 10 % is 36, less 7.5 % (2.7) is 33.3, and taxes of 5.66 and
    // 0.5 make 39.46; the amount given as the text "2" is not in that total. markup_escaped puts
    // markup characters into the item, customer, settings and logo alike. number_rule mixes a
    // negative quantity, a total given as text, a number as payment method and sums with binary
    // noise, such as 0.1 + 0.2, and has no taxes key.
    const Case cases[] = {
        {"walk_in", sale({}), k_defaults, std::nullopt},
        {"credit_balance",
         sale({{"payment", "credit"},
               {"customer", {{"name", "Ayesha"}, {"phone", "0300"}, {"creditBalance", 150.5}}}}),
         shop, "data:image/png;base64,iVBORw0KGgo="},
        {"discount_and_taxes",
         sale({{"items",
                {{{"name", "Cake"},
                  {"qty", 1},
                  {"price", 40},
                  {"itemDiscount", 10},
                  {"total", 36}}}},
               {"totals",
                {{"subtotal", 36},
                 {"discountPercent", 7.5},
                 {"discountAmount", 2.7},
                 {"taxes",
                  {{{"name", "GST"}, {"rate", 17}, {"amount", 5.66}},
                   {{"name", "Zero"}, {"rate", 5}, {"amount", 0}},
                   {{"rate", 1}, {"amount", "2"}},
                   {{"rate", 2}, {"amount", 0.5}}}},
                 {"total", 39.46}}}}),
         k_defaults, std::nullopt},
        {"markup_escaped",
         sale({{"items",
                {{{"name", "<img src=x onerror=alert(1)>"}, {"qty", 1}, {"price", 1}, {"total", 1}},
                 "not an item"}},
               {"customer", {{"name", "\"Ali\" & <b>Sons</b>"}}},
               {"payment", "Crédit <i>"},
               {"date", "<script>"},
               {"receiptNo", "A&B"}}),
         {"<PKR>", "Tom & Jerry's <Bakery>", "<h1>", "Bye & \"thanks\"", "</div>"},
         "data:image/png\"><script>;base64,AAAA"},
        {"number_rule",
         sale({{"items",
                {{{"name", "Flour"},
                  {"qty", -3},
                  {"price", 0.9999999999999999},
                  {"total", "3.00"}}}},
               {"totals",
                {{"subtotal", 12.5},
                 {"discountPercent", 7.5},
                 {"discountAmount", 0.1 + 0.2},
                 {"total", 0.1 + 0.2}}},
               {"receiptNo", 42.5},
               {"payment", 7}}),
         k_defaults, std::nullopt},
    };
    // Only the variable's presence counts, so any value, even 0, turns rewriting on.
    const bool update = std::getenv("TILLORA_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        const std::string built = build_receipt_html(c.data, c.settings, c.logo, fixed_time);
        // The temporary stream is closed at the end of this statement, so the read below sees the
        // complete new file. Binary mode on both sides keeps line endings byte for byte.
        if (update) std::ofstream(golden_path(c.name), std::ios::binary) << built;
        std::ifstream file(golden_path(c.name), std::ios::binary);
        // A file that cannot be opened ends the whole test here, leaving later cases unchecked,
        // while a mismatch below is reported and the loop goes on.
        ASSERT_TRUE(file) << c.name;
        std::stringstream golden;
        golden << file.rdbuf();
        EXPECT_EQ(built, golden.str()) << c.name;
    }
}

// Every amount is money with two decimals; a quantity shows at most three, without binary noise.
TEST(BuildReceiptHtml, AmountsShowTwoDecimals) {
    // The amounts deliberately need not agree with each other, since the receipt prints them as
    // given: Salt shows 25.791 x 3.00 = 3.00, and the total is 3.19 under a subtotal of 217.94.
    // The sum 0.022 + 25.769 brings in the binary noise that the quantity must not show.
    const json data = sale({{"items",
                             {{{"name", "Flour"},
                               {"qty", 2.5},
                               {"price", 90.5},
                               {"itemDiscount", 5},
                               {"total", 214.94}},
                              {{"name", "Salt"}, {"qty", 0.022 + 25.769}, {"price", 3}, {"total", 3}}}},
                            {"totals",
                             {{"subtotal", 217.94},
                              {"discountPercent", 10},
                              {"discountAmount", 21.8},
                              {"taxes", {{{"name", "GST"}, {"rate", 17}, {"amount", 33.35}}}},
                              {"total", 3.1900000000000004}}},
                            {"customer", {{"name", "Ayesha"}, {"creditBalance", 1234.5}}}});
    const std::string built = build_receipt_html(data, k_defaults, std::nullopt, fixed_time);
    // Percentages follow the short form of quantities, "10%" and not "10.00%", and 1234.5 becomes
    // 1234.50 without a thousands separator.
    testing::expect_in_order(built, {"<div class=\"item-line\">Flour (-5%)</div>",
                                     "<div class=\"item-calc\">2.5 x PKR 90.50 = PKR 214.94</div>",
                                     "<div class=\"item-calc\">25.791 x PKR 3.00 = PKR 3.00</div>",
                                     "<div class=\"total-line\">Subtotal: PKR 217.94</div>",
                                     "<div class=\"total-line\">Discount (10%): -PKR 21.80</div>",
                                     "<div class=\"total-line\">GST (17%): +PKR 33.35</div>",
                                     "<div class=\"grand-total\">TOTAL: PKR 3.19</div>",
                                     "<div class=\"credit-amount\">Due: PKR 1234.50</div>"});
}

// A reprint after a partial return: the returned line says how much came back, and beneath the
// total stand the returned lines, their tax refund, the refund and what the order nets.
TEST(BuildReceiptHtml, ShowsTheReturnsOfAReprintedOrder) {
    // 4 of the 6 Bread come back at 10 each, 40, and 10 % VAT on them is 4, so 44 is refunded. The
    // totals stay those of sale(), which is why 12.00 is expected above the returns; 25.3 is
    // likewise printed as given.
    const json data = sale(
        {{"items",
          {{{"name", "Bread"}, {"qty", 6}, {"price", 10}, {"total", 60}, {"returnedQty", 4}},
           {{"name", "Milk"}, {"qty", 1}, {"price", 3}, {"total", 3}, {"returnedQty", 0}}}},
         {"returns",
          {{"items", {{{"name", "Bread"}, {"qty", 4}, {"amount", 40}}}},
           {"taxes", {{{"name", "VAT"}, {"rate", 10}, {"amount", 4}}}},
           {"totalRefunded", 44},
           {"netTotal", 25.3}}}});
    const std::string built = build_receipt_html(data, k_defaults, std::nullopt, fixed_time);
    testing::expect_in_order(built, {"<div class=\"item-calc\">6 x PKR 10.00 = PKR 60.00</div>",
                                     "<div class=\"item-calc\">Returned: 4</div>",
                                     "<div class=\"item-line\">Milk</div>",
                                     "<div class=\"grand-total\">TOTAL: PKR 12.00</div>",
                                     "<div class=\"section-header\">Returns</div>",
                                     "<div class=\"total-line\">Bread x 4: -PKR 40.00</div>",
                                     "<div class=\"total-line\">Tax refund VAT (10%): -PKR 4.00</div>",
                                     "<div class=\"total-line\">Total refunded: -PKR 44.00</div>",
                                     "<div class=\"grand-total\">NET TOTAL: PKR 25.30</div>",
                                     "Payment: CASH"});
    // Milk carries a returnedQty of 0, which must print no line at all.
    EXPECT_EQ(built.find("Returned: 0"), std::string::npos);

    // Nothing returned, or a returns record without lines: the receipt of the sale as it was.
    const std::string first = build_receipt_html(sale({}), k_defaults, std::nullopt, fixed_time);
    // The last record names a refund of 5 but has no lines: it is the lines that decide whether
    // the section appears, not the amount.
    for (const json& returns :
         {json(nullptr), json::object(), json({{"items", json::array()}, {"totalRefunded", 5}})}) {
        // Comparing the whole document with one whose data has no "returns" key also rules out an
        // empty heading or a stray net total.
        EXPECT_EQ(build_receipt_html(sale({{"returns", returns}}), k_defaults, std::nullopt,
                                     fixed_time),
                  first)
            << returns.dump();
    }
}

// Null stands in for the entire sale, so each lookup must cope without an object to read from. The
// number after "#" stays blank, the payment falls back to CASH, and the times still come from the
// clock.
TEST(BuildReceiptHtml, NullDataTakesEveryDefault) {
    const std::string built = build_receipt_html(nullptr, k_defaults, std::nullopt, fixed_time);
    for (const char* expected :
         {"Receipt: #</div>", "Customer: Walk-in</div>", "Items (0)</div>", "TOTAL: PKR 0.00</div>",
          "Payment: CASH</div>", "Time: 02:05:09 PM</div>",
          "Printed: 03/01/2026, 02:05:09 PM</div>"}) {
        EXPECT_NE(built.find(expected), std::string::npos) << expected;
    }
    // The closing quote and bracket tie the search to an element's class attribute, so a style
    // rule of the same name would not count as a match.
    EXPECT_EQ(built.find("credit-section\">"), std::string::npos);
}

}  // namespace
}  // namespace tillora
