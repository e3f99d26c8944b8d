#include "services/sales/return_taxes.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(ComputeReturnTaxes, RecomputesEachTaxOnTheGross) {
    struct Case {
        double gross;
        double rate;
        double amount;
    };
    const Case cases[] = {
        {99.999, 16, 16.00}, {108, 17, 18.36},
        {10.05, 10, 1.01},  // 1.005 is stored just below the half; the epsilon lifts it over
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

TEST(RefundTotal, AddsTheTaxesToTheGross) {
    EXPECT_DOUBLE_EQ(refund_total(99.999, compute_return_taxes(99.999, {{"GST", 16, 0}})), 116.00);
    EXPECT_DOUBLE_EQ(refund_total(108, compute_return_taxes(108, {{"GST", 17, 0}})), 126.36);
    EXPECT_DOUBLE_EQ(refund_total(10.005, {}), 10.01);
    EXPECT_EQ(refund_total(-0.0, {}), 0.0);
}

TEST(ReturnTaxLines, NameAndShortestRate) {
    EXPECT_EQ(return_tax_lines({{"VAT", 5, 1}, {"Service", 7.5, 2}, {"", 0.25, 0}}),
              (std::vector<std::string>{"VAT 5%", "Service 7.5%", " 0.25%"}));
}

}  // namespace
}  // namespace tillora
