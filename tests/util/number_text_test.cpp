/*
 * Runs one table of doubles through number_text, quantity_text and money_text, so each row shows
 * how the three differ on the same value. In the rows, number_text keeps as many as six decimals
 * and quantity_text as many as three, both without trailing zeros, while money_text prints exactly
 * two: 12.3456 gives 12.3456, 12.346 and 12.35.
 */
#include "util/number_text.h"

#include <gtest/gtest.h>

#include "util/money_text.h"

namespace tillora {
namespace {

struct Case {
    double value;
    const char* number;    // number_text
    const char* quantity;  // quantity_text
    const char* money;     // money_text
};

// Binary noise of sums and products never shows; integers, short decimals and large values keep
// their digits; a value that rounds to zero has no minus sign.
TEST(NumberText, RoundsAwayBinaryNoiseAndKeepsShortDecimals) {
    // 2.125 has an exact binary form, so its money text is a true tie, and the even digit wins:
    // 2.12.
    const Case cases[] = {
        {25.790999999999997, "25.791", "25.791", "25.79"},
        {676.4900000000002, "676.49", "676.49", "676.49"},
        {238.876999999, "238.877", "238.877", "238.88"},
        {238.87699999999998, "238.877", "238.877", "238.88"},
        {0.1 + 0.2, "0.3", "0.3", "0.30"},
        {3.1900000000000004, "3.19", "3.19", "3.19"},
        {3, "3", "3", "3.00"},
        {-2, "-2", "-2", "-2.00"},
        {0.5, "0.5", "0.5", "0.50"},
        {2.125, "2.125", "2.125", "2.12"},
        {12.3456, "12.3456", "12.346", "12.35"},
        {0, "0", "0", "0.00"},
        {-0.0, "0", "0", "0.00"},
        {1e-9, "0", "0", "0.00"},
        {-1e-9, "0", "0", "0.00"},
        {1e-6, "0.000001", "0", "0.00"},
        {0.0004, "0.0004", "0", "0.00"},
        {0.0005, "0.0005", "0.001", "0.00"},
        {0.9999999999999999, "1", "1", "1.00"},
        {1250, "1250", "1250", "1250.00"},
        {1e19, "10000000000000000000", "10000000000000000000", "10000000000000000000.00"},
        {1e20, "100000000000000000000", "100000000000000000000", "100000000000000000000.00"},
        {123456.789, "123456.789", "123456.789", "123456.79"},
    };
    // A failed row does not stop the later ones; the number text labels it, so rows that share
    // that text share a label.
    for (const Case& c : cases) {
        EXPECT_EQ(number_text(c.value), c.number) << c.number;
        EXPECT_EQ(quantity_text(c.value), c.quantity) << c.number;
        EXPECT_EQ(money_text(c.value), c.money) << c.number;
    }
}

}  // namespace
}  // namespace tillora
