/*
 * Checks how a cash book description is tied to an order by its leading "Order #" and number: one
 * function reads the id out of the text, the other tells whether the text belongs to a given
 * order.
 */
#include "db/reads/cash_book_links.h"

#include <gtest/gtest.h>

namespace tillora::db {
namespace {

// The prefix is case sensitive and must open the text, so a refund that mentions an order gives
// none. "#05" gives none either.
TEST(CashBookLinks, TheOrderATextDescribes) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"Order #12: Bread x2", 12}, {"Order #12", 12},
        {"Order #1 (Seeded)", 1},    {"Order #05: Bread x1", std::nullopt},
        {"Order #", std::nullopt},   {"Order #x", std::nullopt},
        {"order #12", std::nullopt}, {"Refund for Order #12 (Full return)", std::nullopt},
    };
    for (const auto& [text, order] : cases) EXPECT_EQ(described_order_id(text), order) << text;
}

TEST(CashBookLinks, AnOrderClaimsOnlyItsOwnRows) {
    struct Case {
        const char* description;
        bool of_order_1;
    };
    // A further digit makes it another order, so order 1 must not claim #10, #12 or #123; a letter
    // after the number, as in "#1x", does not.
    const Case cases[] = {
        {"Order #1", true},
        {"Order #1: Bread x2", true},
        {"Order #1 (Seeded)", true},
        {"Order #1x", true},
        {"Order #10", false},
        {"Order #12: Bread x1", false},
        {"Order #123 (Seeded)", false},
        {"order #1", false},
        {"Order #", false},
        {" Order #1", false},
        {"Sale: Bread x 1", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describes_order(c.description, 1), c.of_order_1) << c.description;
}

}  // namespace
}  // namespace tillora::db
