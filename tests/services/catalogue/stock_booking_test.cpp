/*
 * Runs stock_cost and sent_unit_cost over tables of inputs: the first must give a cost in whole
 * cents, the second an optional unit cost taken from a JSON entry.
 */
#include "services/catalogue/stock_booking.h"

#include <gtest/gtest.h>

#include "util/command_error.h"

namespace tillora {
namespace {

TEST(StockCost, ChargesTheSentUnitCostElseTheCostPrice) {
    struct Case {
        double quantity;
        std::optional<double> unit_cost;
        double cost_price;
        double cost;
    };
    // Halves round by their decimal digits, not by the stored binary value: 1.005 is held slightly
    // below the half, and times 100 gives 100.49999999999999, which plain rounding would turn into
    // 1.00. A negative quantity keeps its sign, as -6 x 2.5 = -15.
    const Case cases[] = {
        {1.5, 12.5, 9, 18.75},
        {1.5, 12.49, 9, 18.74},  // 18.735, a cent under the 18.75 of 12.50
        {1.5, std::nullopt, 9, 13.5},
        {0.125, 12.99, 9, 1.62},  // 1.62375
        {0.375, 12.99, 9, 4.87},  // 4.87125
        {2.375, 0.02, 9, 0.05},   // 0.0475
        {1.005, 1, 9, 1.01},      // a half as its digits read
        {3, 0.335, 9, 1.01},      // 1.0050000000000001
        {1.00499, 1, 9, 1.00},    // just under the half
        {12.5, 0, 9, 0},          // a free delivery is costed 0, not at the cost price
        {-6, std::nullopt, 2.5, -15},
    };
    for (const Case& c : cases) {
        // The -1 only stands for "no unit cost" in the failure message.
        EXPECT_DOUBLE_EQ(stock_cost(c.quantity, c.unit_cost, c.cost_price), c.cost)
            << c.quantity << " x " << c.unit_cost.value_or(-1) << " (cost price " << c.cost_price
            << ")";
    }
}

TEST(SentUnitCost, ReadsTheUnitCostOfAnEntryAndRefusesANegativeOne) {
    struct Case {
        const char* entry;
        std::optional<double> unit_cost;
    };
    // Zero must stay distinct from nullopt, because only nullopt makes stock_cost fall back to the
    // cost price. A number sent as text counts as absent, not as an error.
    const Case cases[] = {
        {R"({"unit_cost":12.5})", 12.5},
        {R"({"unit_cost":0})", 0.0},
        {R"({"unit_cost":7})", 7.0},
        {R"({})", std::nullopt},
        {R"({"unit_cost":null})", std::nullopt},
        {R"({"unit_cost":"12.5"})", std::nullopt},
        {R"([12.5])", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sent_unit_cost(json::parse(c.entry)), c.unit_cost) << c.entry;
    for (const char* refused : {R"({"unit_cost":-0.01})", R"({"unit_cost":-5})"}) {
        try {
            sent_unit_cost(json::parse(refused));
            // Reached only when nothing was thrown; it does not stop the loop, so the other entry
            // is still tried.
            ADD_FAILURE() << refused << " was taken";
        } catch (const InputRefusal& error) {
            EXPECT_STREQ(error.what(), "Unit cost must not be negative") << refused;
        }
    }
}

}  // namespace
}  // namespace tillora
