/*
 * Checks how an order is priced: lines are rounded to cents one by one, summed to the subtotal,
 * reduced by the order discount and then taxed. price_order is compared with exact values, so a
 * remainder below a cent fails the test. The other tests cover the steps around it: checking and
 * clamping an input line, dropping taxes without a positive rate, and writing the tax texts.
 */
#include "services/sales/order_pricing.h"

#include <gtest/gtest.h>

#include "util/command_error.h"

namespace tillora {
namespace {

// Builds a line with a fixed item id, as only quantity, price and discount matter for the totals
// here.
OrderLine line(double quantity, double price, double discount = 0) {
    return {1, quantity, price, discount, false, {}};
}

TEST(OrderPricing, WorkedExample) {
    // Line one is 2 x 4.5 = 9 less 10 %, so 8.1; with 3 the subtotal is 11.1. The order discount
    // is 1.11, which leaves 9.99. The tax is taken on that amount: 8 % is 0.7992, rounded to 0.8,
    // and the total is 9.99 + 0.8 = 10.79. The tax goes in with an amount of 0 and comes back with
    // it filled in.
    const OrderTotals totals = price_order({line(2, 4.5, 10), line(1, 3)}, 10, {{"VAT", 8, 0}});
    EXPECT_EQ(totals.line_totals, (std::vector<double>{8.1, 3}));
    EXPECT_EQ(totals.subtotal, 11.1);
    EXPECT_EQ(totals.discount_amount, 1.11);
    EXPECT_EQ(totals.tax_amount, 0.8);
    EXPECT_EQ(totals.total_amount, 10.79);
    ASSERT_EQ(totals.taxes.size(), 1u);
    EXPECT_EQ(totals.taxes[0].amount, 0.8);
}

TEST(OrderPricing, RoundsHalvesAwayFromZeroAndClampsRates) {
    struct Case {
        std::vector<OrderLine> lines;
        double discount;
        std::vector<db::OrderTaxInput> taxes;
        double subtotal, discount_amount, tax_amount, total;
    };
    // 0.125 is exact in binary, so it is a true half and must give 0.13; rounding halves to even
    // would give 0.12. A full order discount leaves nothing to tax. The rate of 250 is limited to
    // 100, so 10 is taxed with 10.
    const Case cases[] = {
        {{line(1, 0.125)}, 0, {}, 0.13, 0, 0, 0.13},
        {{line(3, 0.1)}, 0, {}, 0.3, 0, 0, 0.3},
        {{line(1, 10)}, 100, {{"GST", 17, 0}}, 10, 10, 0, 0},
        {{line(1, 10)}, 0, {{"Huge", 250, 0}}, 10, 0, 10, 20},
        {{line(2, 25), line(1, 50)}, 10, {{"GST", 17, 0}}, 100, 10, 15.3, 105.3},
        {{line(1, 10, 100)}, 0, {}, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const OrderTotals totals = price_order(c.lines, c.discount, c.taxes);
        EXPECT_EQ(totals.subtotal, c.subtotal) << "case " << i;
        EXPECT_EQ(totals.discount_amount, c.discount_amount) << "case " << i;
        EXPECT_EQ(totals.tax_amount, c.tax_amount) << "case " << i;
        EXPECT_EQ(totals.total_amount, c.total) << "case " << i;
    }
    // The limited rate is also what the result reports, so the printed rate matches the amount
    // charged.
    EXPECT_EQ(price_order({line(1, 10)}, 0, {{"Huge", 250, 0}}).taxes[0].rate, 100);
}

// Compares exactly: a value is in cents when rounding it changes nothing.
bool in_cents(double value) { return round_to_cents(value) == value; }

// Quantities of a few places, line and order discounts and one or two taxes: each line is rounded
// by itself and the subtotal is their sum, so a receipt's printed lines add up to its subtotal.
TEST(OrderPricing, LinesAddUpToTheSubtotalAndEveryAmountIsInCents) {
    struct Case {
        const char* label;
        std::vector<OrderLine> lines;
        double discount;
        std::vector<db::OrderTaxInput> taxes;
        std::vector<double> line_totals;
        double subtotal, discount_amount, tax_amount, total;
    };
    // Each tax is rounded by itself as well. For "17 % and 1.5 %" the subtotal 59.97 less 6 leaves
    // 53.97; the taxes are 9.1749 and 0.80955, rounded to 9.17 and 0.81, and together 9.98. The
    // total is 53.97 + 9.98 = 63.95.
    const Case cases[] = {
        {"a quarter", {line(0.25, 287.17)}, 0, {}, {71.79}, 71.79, 0, 0, 71.79},
        {"a third", {line(0.333, 287.17)}, 0, {}, {95.63}, 95.63, 0, 0, 95.63},
        {"2.375", {line(2.375, 287.17)}, 0, {}, {682.03}, 682.03, 0, 0, 682.03},
        {"1.125 (323.06625)", {line(1.125, 287.17)}, 0, {}, {323.07}, 323.07, 0, 0, 323.07},
        // The unrounded sum, 646.1325, would print 646.13 under two lines of 323.07.
        {"two lines that round up",
         {line(1.125, 287.17), line(1.125, 287.17)}, 0, {}, {323.07, 323.07}, 646.14, 0, 0, 646.14},
        {"line discounts", {line(2.375, 287.17, 12.5), line(0.333, 19.99, 5)}, 0, {},
         {596.78, 6.32}, 603.1, 0, 0, 603.1},
        {"order discount and 17 %", {line(0.25, 287.17), line(2.375, 45.5)}, 7.5, {{"GST", 17, 0}},
         {71.79, 108.06}, 179.85, 13.49, 28.28, 194.64},
        {"17 % and 1.5 %", {line(3, 19.99)}, 10, {{"GST", 17, 0}, {"Levy", 1.5, 0}}, {59.97},
         59.97, 6, 9.98, 63.95},
        {"all at once", {line(1.125, 287.17, 10), line(0.333, 85.5)}, 5,
         {{"GST", 17, 0}, {"Levy", 1.5, 0}}, {290.76, 28.47}, 319.23, 15.96, 56.11, 359.38},
    };
    for (const Case& c : cases) {
        const OrderTotals totals = price_order(c.lines, c.discount, c.taxes);
        EXPECT_EQ(totals.line_totals, c.line_totals) << c.label;
        EXPECT_EQ(totals.subtotal, c.subtotal) << c.label;
        EXPECT_EQ(totals.discount_amount, c.discount_amount) << c.label;
        EXPECT_EQ(totals.tax_amount, c.tax_amount) << c.label;
        EXPECT_EQ(totals.total_amount, c.total) << c.label;
        // Adding amounts that are each in cents can still leave a binary remainder, so the sum is
        // rounded once more before it is compared.
        double lines = 0;
        for (double value : totals.line_totals) lines += value;
        EXPECT_EQ(round_to_cents(lines), totals.subtotal) << c.label;
        double taxes = 0;
        for (const TaxAmountLine& tax : totals.taxes) {
            EXPECT_TRUE(in_cents(tax.amount)) << c.label << " " << tax.name;
            taxes += tax.amount;
        }
        EXPECT_EQ(round_to_cents(taxes), totals.tax_amount) << c.label;
        for (double amount : {totals.subtotal, totals.discount_amount, totals.tax_amount,
                              totals.total_amount}) {
            EXPECT_TRUE(in_cents(amount)) << c.label << " " << amount;
        }
    }
}

// The rounding happens when a line is checked, before any price is worked out, so the quantity
// that is charged is already the rounded one.
TEST(OrderPricing, QuantitiesAreTakenAtThreePlaces) {
    EXPECT_EQ(checked_order_line({1, 0.33333, 1, 0, false, {}}).quantity, 0.333);
    EXPECT_EQ(checked_order_line({1, 2.3755, 1, 0, false, {}}).quantity, 2.376);
}

TEST(OrderPricing, KeepsOnlyPositiveRatesInOrder) {
    // A rate of exactly 0 is dropped like a negative one, and the taxes that stay keep their
    // order, as the receipt lists them.
    const auto kept =
        filter_taxes_with_rate({{"A", 5, 0}, {"B", 0, 0}, {"C", -2, 0}, {"D", 0.5, 0}});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "A");
    EXPECT_EQ(kept[1].name, "D");
}

TEST(OrderPricing, TaxTexts) {
    EXPECT_EQ(
        order_tax_lines({{"VAT", 5, 12.5}, {"GST", 17.5, 3}, {"", 5, 1}, {"X", 1200, 0.0000001}}),
        (std::vector<std::string>{"VAT 5%: +12.5", "GST 17.5%: +3", " 5%: +1",
                                  "X 1200%: +0"}));
}

TEST(OrderPricing, LineChecks) {
    struct Case {
        db::OrderLineInput input;
        const char* error;  // "" when accepted
    };
    // Only a missing item id and a negative price are refused. A price of 0 passes, and a discount
    // of 250 is accepted because it is limited and not rejected.
    const Case cases[] = {
        {{std::nullopt, 1, 1, 0, false, {}}, "Invalid item_id"},
        // The quantity is judged with its item by the order service.
        {{1, -1, 1, 0, false, {}}, ""},
        {{1, 1, -0.01, 0, false, {}}, "Invalid price"},
        {{1, 0, 0, 0, false, {}}, ""},
        {{1, 1, 1, 250, false, {}}, ""},
    };
    for (const Case& c : cases) {
        // Stays empty when nothing is thrown, which is how an accepted line is told from a refused
        // one.
        std::string error;
        try {
            checked_order_line(c.input);
        } catch (const CommandError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.input.quantity << " " << c.input.selling_price;
    }
    // Discounts outside 0 to 100 are moved to the nearer end, 250 to 100 and -5 to 0, so a line
    // can neither go below 0 nor cost more than its price.
    EXPECT_EQ(checked_order_line({1, 1, 1, 250, false, {}}).item_discount, 100);
    EXPECT_EQ(checked_order_line({1, 1, 1, -5, false, {}}).item_discount, 0);
}

}  // namespace
}  // namespace tillora
