#include "util/number_text.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(NumberText, ShortestDigitsWithoutExponent) {
    const std::pair<double, const char*> cases[] = {
        {5, "5"},
        {2.5, "2.5"},
        {-2, "-2"},
        {0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e20, "100000000000000000000"},
        {1e-7, "0.0000001"},
        {123456.789, "123456.789"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(number_text(value), text) << text;
}

}  // namespace
}  // namespace tillora
