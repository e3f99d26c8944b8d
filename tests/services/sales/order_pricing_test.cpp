#include "services/sales/order_pricing.h"

#include <gtest/gtest.h>

#include "util/command_error.h"

namespace tillora {
namespace {

OrderLine line(double quantity, double price, double discount = 0) {
    return {1, quantity, price, discount, false, {}};
}

TEST(OrderPricing, WorkedExample) {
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
    EXPECT_EQ(price_order({line(1, 10)}, 0, {{"Huge", 250, 0}}).taxes[0].rate, 100);
}

TEST(OrderPricing, KeepsOnlyPositiveRatesInOrder) {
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
    const Case cases[] = {
        {{std::nullopt, 1, 1, 0, false, {}}, "Invalid item_id"},
        // The quantity is judged with its item by the order service.
        {{1, -1, 1, 0, false, {}}, ""},
        {{1, 1, -0.01, 0, false, {}}, "Invalid price"},
        {{1, 0, 0, 0, false, {}}, ""},
        {{1, 1, 1, 250, false, {}}, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            checked_order_line(c.input);
        } catch (const CommandError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.input.quantity << " " << c.input.selling_price;
    }
    EXPECT_EQ(checked_order_line({1, 1, 1, 250, false, {}}).item_discount, 100);
    EXPECT_EQ(checked_order_line({1, 1, 1, -5, false, {}}).item_discount, 0);
}

}  // namespace
}  // namespace tillora
