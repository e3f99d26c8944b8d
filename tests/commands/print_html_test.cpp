/*
 * Checks how print_html hands a document to the preview window: normally through a file in the
 * temp folder, otherwise through get_print_html, which gives it out once. A ScriptedPlatform
 * stands in for the real windows and records each preview. It is declared before the harness that
 * uses it, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/app_harness.h"
#include "support/scripted_platform.h"

namespace tillora {
namespace {

using testing::AppHarness;

namespace fs = std::filesystem;

// The page rule gives this document a paper width of 80 mm; k_summary has no such rule and gets no
// width.
constexpr const char* k_receipt =
    "<html><head><style>@page { size: 80mm auto; margin: 0; }</style></head></html>";
constexpr const char* k_summary = "<html><body>Orders summary</body></html>";

// Reads in binary so the comparison is byte for byte. A file that cannot be opened yields an empty
// string.
std::string file_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PrintHtml, WritesThePreviewFileAndOpensTheWindowOnIt) {
    testing::ScriptedPlatform platform;
    AppHarness harness(platform);
    const fs::path file = harness.paths().app_data / "temp/print_preview.html";
    EXPECT_EQ(harness.ok("print_html", {{"html", k_receipt}}), nullptr);
    EXPECT_EQ(file_text(file), k_receipt);
    // The second document replaces the first in the same file.
    EXPECT_EQ(harness.ok("print_html", {{"html", k_summary}}), nullptr);
    EXPECT_EQ(file_text(file), k_summary);

    const auto previews = platform.previews();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].file, file);
    EXPECT_EQ(previews[0].paper_width_mm, 80.0);
    EXPECT_EQ(previews[1].paper_width_mm, std::nullopt);
    // Opening the second preview closed the first, so one window remains.
    EXPECT_EQ(platform.closed_previews(), 1);
    EXPECT_EQ(harness.ok("get_print_html"), nullptr);
}

TEST(PrintHtml, WithoutATempFolderThePrintPageTakesTheDocumentOnce) {
    testing::ScriptedPlatform platform;
    AppHarness harness(platform);
    // A plain file named temp blocks the folder, so the preview file cannot be written.
    std::ofstream(harness.paths().app_data / "temp") << "a file where the folder goes";
    EXPECT_EQ(harness.ok("print_html", {{"html", k_receipt}}), nullptr);
    ASSERT_EQ(platform.previews().size(), 1u);
    EXPECT_EQ(platform.previews()[0].file, std::nullopt);
    EXPECT_EQ(platform.previews()[0].paper_width_mm, 80.0);
    EXPECT_EQ(harness.ok("get_print_html"), k_receipt);
    EXPECT_EQ(harness.ok("get_print_html"), nullptr);
}

TEST(PrintHtml, AWindowThatCannotBeBuiltIsTheAnswer) {
    testing::ScriptedPlatform platform;
    platform.fail_previews("cannot open display");
    AppHarness harness(platform);
    EXPECT_EQ(harness.error("print_html", {{"html", k_summary}}), "cannot open display");
}

// Feeds the real receipt template into print_html, so a template change that loses the 80 mm page
// rule fails here.
TEST(PrintReceiptThenHtml, TheReceiptPrintsOnRollPaper) {
    testing::ScriptedPlatform platform;
    AppHarness harness(platform);
    const json receipt = harness.ok("print_receipt", {{"data", nullptr}});
    EXPECT_EQ(harness.ok("print_html", {{"html", receipt["html"]}}), nullptr);
    ASSERT_EQ(platform.previews().size(), 1u);
    EXPECT_EQ(platform.previews()[0].paper_width_mm, 80.0);
}

}  // namespace
}  // namespace tillora
