/*
 * Checks where the main window, the preview and the print dialog are placed, using tables of work
 * areas with the expected pixels in each row. The two helpers recompute containment and overlap
 * from the returned rectangles, so the geometry is tested as well as the listed numbers. The
 * dialog test first runs fit_preview and hands its rectangle to place_beside, so its expectations
 * depend on both functions.
 */
#include "shell/window_fit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tillora::shell {
namespace {

constexpr int k_preview_width = 860;
constexpr int k_preview_height = 1000;

// Edges may touch. The frame allowance counts in the height alone: in a 900 px high area a
// rectangle at y 0 may be 860 high, since 860 + 40 = 900.
bool inside(const ScreenRect& rect, const ScreenRect& area) {
    return rect.x >= area.x && rect.y >= area.y && rect.x + rect.width <= area.x + area.width &&
           rect.y + rect.height + k_window_frame_allowance <= area.y + area.height;
}

int overlap_width(const ScreenRect& a, const ScreenRect& b) {
    // Rectangles that lie apart give a negative difference, which the clamp turns into 0.
    return std::max(0, std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x));
}

TEST(WindowFit, TheMainWindowOpensWithinTheScreenButNotBelowTheSmallestLayout) {
    struct Case {
        const char* label;
        ScreenRect workarea;
        WindowSize size;
    };
    const Case cases[] = {
        {"room for the preferred size", {0, 0, 1920, 1080}, {1400, 900}},
        {"900 px high screen", {0, 0, 1600, 900}, {1400, 860}},
        {"1366 x 768 laptop with a panel", {0, 27, 1366, 741}, {1366, 701}},
        {"smaller than the smallest layout", {0, 0, 1024, 600}, {1200, 700}},
        {"no monitor known", {0, 0, 0, 0}, {1400, 900}},
    };
    for (const Case& c : cases) {
        // The minimum wins over the screen: a 1024 x 600 area still gives 1200 x 700.
        EXPECT_EQ(fit_main_window(c.workarea, {1400, 900}, {1200, 700}), c.size) << c.label;
    }
}

TEST(WindowFit, ThePreviewFitsTheWorkAreaItOpensOn) {
    struct Case {
        const char* label;
        ScreenRect workarea;
        ScreenRect preview;
    };
    const Case cases[] = {
        {"900 px high screen", {0, 0, 1600, 900}, {0, 0, 860, 860}},
        {"full HD with a top panel", {0, 27, 1920, 1053}, {0, 33, 860, 1000}},
        {"tall screen keeps the preferred size", {0, 0, 1920, 1200}, {0, 80, 860, 1000}},
        {"second monitor right of the first", {1920, 0, 1366, 728}, {1920, 0, 860, 688}},
        {"monitor above and left of the first",
         {-1280, -1024, 1280, 1024},
         {-1280, -1024, 860, 984}},
        {"narrower than the preview", {0, 0, 800, 600}, {0, 0, 800, 560}},
    };
    for (const Case& c : cases) {
        // Spare height is split evenly: 1053 - 1000 - 40 leaves 13, half of it rounded down is 6,
        // so the preview starts at 27 + 6 = 33.
        const ScreenRect preview = fit_preview(c.workarea, k_preview_width, k_preview_height);
        EXPECT_EQ(preview, c.preview) << c.label;
        EXPECT_TRUE(inside(preview, c.workarea)) << c.label;
    }
}

TEST(WindowFit, ThePrintDialogGoesBesideThePreviewOrCoversItsLeastPart) {
    struct Case {
        const char* label;
        ScreenRect workarea;
        int dialog_width;
        int dialog_height;
        int dialog_x;
        int covered_width;  // of the preview
    };
    const Case cases[] = {
        {"room on the right", {0, 0, 1600, 900}, 700, 520, 860, 0},
        {"just room", {0, 0, 1560, 900}, 700, 520, 860, 0},
        {"second monitor", {1920, 0, 1920, 1080}, 700, 520, 2780, 0},
        {"too little room: against the right edge", {0, 0, 1366, 768}, 700, 520, 666, 194},
        {"dialog wider than the screen: at its left edge", {0, 0, 640, 480}, 700, 400, 0, 640},
    };
    for (const Case& c : cases) {
        const ScreenRect preview = fit_preview(c.workarea, k_preview_width, k_preview_height);
        const ScreenRect dialog =
            place_beside(c.workarea, preview, c.dialog_width, c.dialog_height);
        EXPECT_EQ(dialog.x, c.dialog_x) << c.label;
        // On the 1366 px screen the dialog starts at 1366 - 700 = 666 and so covers 860 - 666 =
        // 194 px of the preview.
        EXPECT_EQ(overlap_width(dialog, preview), c.covered_width) << c.label;
        EXPECT_EQ(dialog.width, c.dialog_width) << c.label;
        EXPECT_GE(dialog.y, c.workarea.y) << c.label;
        if (c.dialog_height + k_window_frame_allowance <= c.workarea.height) {
            // A dialog wider than the work area cannot lie inside it, so that row passes on its
            // width alone.
            EXPECT_TRUE(c.dialog_width > c.workarea.width || inside(dialog, c.workarea)) << c.label;
        }
    }
}

}  // namespace
}  // namespace tillora::shell
