/*
 * Checks the paper worked out for a roll receipt: its width from the size in the document's own
 * @page rule, its height from that of the content.
 */
#include "services/printing/print_paper.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(RollPaperWidth, OnlyAWidthInMillimetres) {
    struct Case {
        const char* html;
        std::optional<double> width;
    };
    // A second fixed length, inches, 5mm or a :first page yields no width, while a later plain
    // @page rule still counts when the first sets no size.
    const Case cases[] = {
        {"<style>@page { size: 80mm auto; margin: 0; }</style>", 80},
        {"<style>@page{size:58mm}</style>", 58},
        {"<style>@page { margin: 0; size: 80mm auto }</style>", 80},
        {"<style>@page { font-size: 80mm; }</style>", std::nullopt},
        {"<style>@page { size: A4; }</style>", std::nullopt},
        {"<style>@page { size: 80mm 200mm; }</style>", std::nullopt},
        {"<style>@page { size: 8in auto; }</style>", std::nullopt},
        {"<style>@page { size: 5mm auto; }</style>", std::nullopt},
        {"<style>@page :first { size: 80mm auto; }</style>", std::nullopt},
        {"<style>@page { margin: 0 } @page { size: 76.2mm auto }</style>", 76.2},
        {"<p>@page { size: 80mm auto", std::nullopt},
        {"<p>no rule</p>", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(roll_paper_width_mm(c.html), c.width) << c.html;
}

TEST(RollPaperHeight, ContentHeightInMillimetresWithPrintGrowth) {
    // 960 CSS pixels at 96 to the inch are 254 mm, and 12 % more is 284.48.
    EXPECT_DOUBLE_EQ(roll_paper_height_mm(960), 960 * 25.4 / 96 * 1.12);
    // Zero and negative heights fall back to 297.
    EXPECT_DOUBLE_EQ(roll_paper_height_mm(0), 297);
    EXPECT_DOUBLE_EQ(roll_paper_height_mm(-5), 297);
}

}  // namespace
}  // namespace tillora
