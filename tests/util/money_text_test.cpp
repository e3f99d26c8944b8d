/*
 * Checks money_text, which writes an amount with two decimals, alone or after a currency text.
 */
#include "util/money_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace tillora {
namespace {

TEST(MoneyText, TwoDecimalsWithoutGrouping) {
    // 0.125 and 0.375 are exact in binary, and their halves go to the even digit: 0.12 and 0.38.
    // An amount that rounds to zero loses its minus sign, and NaN and infinity are written as
    // 0.00.
    const std::pair<double, const char*> cases[] = {
        {3.1900000000000004, "3.19"},
        {90.5, "90.50"},
        {0.1 + 0.2, "0.30"},
        {1234.5, "1234.50"},
        {-3, "-3.00"},
        {0, "0.00"},
        {-0.0, "0.00"},
        {-0.001, "0.00"},
        {12, "12.00"},
        {1249.994, "1249.99"},
        {0.125, "0.12"},
        {0.375, "0.38"},
        {1e15, "1000000000000000.00"},
        {123456789.99, "123456789.99"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00"},
        {std::numeric_limits<double>::infinity(), "0.00"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(money_text(value), text) << text;
}

TEST(MoneyText, CurrencyTextBeforeTheAmount) {
    EXPECT_EQ(money_text("PKR", 3.1900000000000004), "PKR 3.19");
    EXPECT_EQ(money_text("USD", -1234.5), "USD -1234.50");
    EXPECT_EQ(money_text("", 7), " 7.00");
}

}  // namespace
}  // namespace tillora
