#include "services/sales/return_taxes.h"

#include <gtest/gtest.h>

#include "util/cents.h"

namespace tillora {
namespace {

TEST(ComputeReturnTaxes, RecomputesEachTaxOnTheGoods) {
    struct Case {
        double gross;
        double rate;
        double amount;
    };
    const Case cases[] = {
        {99.999, 16, 16.00}, {108, 17, 18.36},
        {10.05, 10, 1.01},  // 1.0050000000000001, a half as its digits read
        {3, 17.5, 0.53},     {250, 0, 0},
    };
    for (const Case& c : cases) {
        const auto lines = compute_return_taxes(c.gross, {{"VAT", c.rate, 999}});
        ASSERT_EQ(lines.size(), 1u) << c.gross << " at " << c.rate;
        EXPECT_EQ(lines[0].tax_name, "VAT");
        EXPECT_EQ(lines[0].tax_rate, c.rate);
        EXPECT_DOUBLE_EQ(lines[0].tax_amount, c.amount) << c.gross << " at " << c.rate;
    }
    EXPECT_TRUE(compute_return_taxes(100, {}).empty());
}

TEST(RefundTotal, AddsTheTaxesToTheGoods) {
    EXPECT_DOUBLE_EQ(refund_total(99.999, compute_return_taxes(99.999, {{"GST", 16, 0}})), 116.00);
    EXPECT_DOUBLE_EQ(refund_total(108, compute_return_taxes(108, {{"GST", 17, 0}})), 126.36);
    EXPECT_DOUBLE_EQ(refund_total(10.005, {}), 10.01);
    EXPECT_EQ(refund_total(-0.0, {}), 0.0);
}

TEST(WorkRefund, RoundsEachLineAndWorksTheTaxesOnTheirSum) {
    const RefundFigures refund = work_refund({81.225, 0.333 * 287.17}, {{"GST", 16, 0}});
    EXPECT_EQ(refund.line_goods, (std::vector<double>{81.23, 95.63}));
    EXPECT_EQ(refund.goods, 176.86);
    ASSERT_EQ(refund.taxes.size(), 1u);
    EXPECT_EQ(refund.taxes[0].tax_amount, 28.3);  // 28.2976
    EXPECT_EQ(refund.total_amount, 205.16);
}

// The rest of an order whose own rounding differs from its lines': 3 x 19.99 less 10 %, with
// GST 17 % (9.17) and a levy of 1.5 % (0.81), sold for 63.95.
TEST(TakeTheRest, RefundsExactlyWhatIsLeft) {
    const std::vector<db::OrderTaxLine> order_taxes = {{"GST", 17, 9.17}, {"Levy", 1.5, 0.81}};
    struct Case {
        const char* label;
        double goods_before, goods_left, total_left;
        std::vector<double> line_goods;
        double gst, levy;
    };
    const Case cases[] = {
        // Worked line by line, 53.973 gives 53.97 and taxes of 9.18 and 0.81: 63.96.
        {"a single full return gives the order's own tax lines", 0, 53.97, 63.95, {53.97}, 9.17,
         0.81},
        {"after 17.99 of goods came back for 21.3", 17.99, 35.98, 42.65, {35.98}, 6.11, 0.56},
    };
    for (const Case& c : cases) {
        RefundFigures refund = work_refund({c.goods_left + 0.003}, order_taxes);
        take_the_rest(refund, order_taxes, c.goods_before, c.goods_left, c.total_left);
        EXPECT_EQ(refund.line_goods, c.line_goods) << c.label;
        EXPECT_EQ(refund.goods, c.goods_left) << c.label;
        EXPECT_EQ(refund.taxes[0].tax_amount, c.gst) << c.label;
        EXPECT_EQ(refund.taxes[1].tax_amount, c.levy) << c.label;
        EXPECT_EQ(refund.total_amount, c.total_left) << c.label;
    }
    RefundFigures two_lines = work_refund({40.005, 13.965}, order_taxes);  // 40.01 + 13.97
    take_the_rest(two_lines, order_taxes, 0, 53.97, 63.95);
    EXPECT_EQ(two_lines.line_goods, (std::vector<double>{40.01, 13.96}));
}

TEST(ReturnTaxLines, NameAndShortestRate) {
    EXPECT_EQ(return_tax_lines({{"VAT", 5, 1}, {"Service", 7.5, 2}, {"", 0.25, 0}}),
              (std::vector<std::string>{"VAT 5%", "Service 7.5%", " 0.25%"}));
}

}  // namespace
}  // namespace tillora
