/*
 * Integer arithmetic turns a work area and wished sizes into window rectangles. The rectangle that
 * fit_preview returns is what place_beside needs as `preview`, and both centre vertically through
 * the same helper.
 */
#include "shell/window_fit.h"

#include <algorithm>

namespace tillora::shell {
namespace {

// The offset that centres `length` (with its frame) in `room`, never before the room's start.
int centred(int start, int room, int length) {
    // With room 1000 and length 700 the offset is 130. A length of 980 gives a negative rest, held
    // at 0 so the title bar stays on screen.
    return start + std::max(0, (room - length - k_window_frame_allowance) / 2);
}

}  // namespace

WindowSize fit_main_window(const ScreenRect& workarea, WindowSize preferred, WindowSize smallest) {
    if (workarea.width <= 0 || workarea.height <= 0) return preferred;
    // The outer max lets `smallest` win: a work area 600 wide with a smallest width of 800 still
    // gives 800.
    return {std::max(smallest.width, std::min(preferred.width, workarea.width)),
            std::max(smallest.height,
                     std::min(preferred.height, workarea.height - k_window_frame_allowance))};
}

ScreenRect fit_preview(const ScreenRect& workarea, int preferred_width, int preferred_height) {
    const int width = std::min(preferred_width, workarea.width);
    // A work area no taller than the frame allowance would otherwise give a height of zero or
    // less.
    const int height =
        std::max(1, std::min(preferred_height, workarea.height - k_window_frame_allowance));
    return {workarea.x, centred(workarea.y, workarea.height, height), width, height};
}

ScreenRect place_beside(const ScreenRect& workarea, const ScreenRect& preview, int width,
                        int height) {
    const int right_edge = workarea.x + workarea.width;
    // With a work area 1366 wide from 0, a preview ending at 900 and a dialog of 600, x is 766.
    // The outer max keeps the left edge visible when the dialog is wider than the work area.
    const int x = std::max(workarea.x, std::min(preview.x + preview.width, right_edge - width));
    return {x, centred(workarea.y, workarea.height, height), width, height};
}

}  // namespace tillora::shell
