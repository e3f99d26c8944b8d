/*
 * Checks the rounding of amounts to two places and of quantities to three. Results are compared
 * exactly, so each must be the very double that the expected literal gives, not merely close to
 * it.
 */
#include "util/cents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tillora {
namespace {

TEST(Cents, RoundsAsTheDecimalFormReads) {
    struct Case {
        double value;
        double cents;
    };
    // 1.005 is held slightly below the half, yet must give 1.01: the decimal digits a reader sees
    // decide, not the binary value.
    const Case cases[] = {
        {1.005, 1.01},             // held as 1.00499999999999989...
        {10.05 * 10 / 100, 1.01},  // 1.0050000000000001
        {2.675, 2.68},             // x 100 gives 267.49999999999997
        {5.015, 5.02},
        {323.06625, 323.07},  // 1.125 x 287.17
        {0.010000000000000009, 0.01},
        {1007.3199999999999, 1007.32},
        {0.004999, 0},
        {0.005, 0.01},
        {9.995, 10},
        {99.999, 100},
        {-0.125, -0.12},  // an exact half goes toward +infinity
        {-0.126, -0.13},
        {-0.001, 0},
        {123456789012.345, 123456789012.35},
        {1e-300, 0},
        {5e-324, 0},
        {3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(round_to_cents(c.value), c.cents) << c.value;
    // The table can't catch a negative zero, because -0.0 == 0 holds; the sign needs its own
    // check.
    EXPECT_FALSE(std::signbit(round_to_cents(-0.001)));
    // NaN is unequal to itself, so EXPECT_EQ would fail even on the right result.
    EXPECT_TRUE(std::isnan(round_to_cents(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(round_to_cents(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

TEST(Cents, QuantitiesKeepThreePlaces) {
    EXPECT_EQ(round_quantity(0.3333333), 0.333);
    EXPECT_EQ(round_quantity(2.3755), 2.376);
    EXPECT_EQ(round_quantity(1.125), 1.125);
    EXPECT_EQ(round_quantity(0.0004), 0);
}

}  // namespace
}  // namespace tillora
