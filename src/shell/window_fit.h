#pragma once
// How big the windows open and where, without GTK: the main window and the print preview keep
// their preferred sizes where the screen's work area (the monitor less its panels) has room, and
// the print dialog goes beside the preview, so that the document stays in sight while the user
// picks a printer. All figures are logical pixels in the screen's coordinates.

namespace tillora::shell {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Room kept below a window's inner height for the title bar and borders a window manager adds.
inline constexpr int k_window_frame_allowance = 40;

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The main window's first inner size: `preferred` cut to the work area (less the frame), but never
// below `smallest`, the size the pages are laid out for. An unknown work area (all zero) keeps
// `preferred`.
WindowSize fit_main_window(const ScreenRect& workarea, WindowSize preferred, WindowSize smallest);

// The preview's inner size, its preferred size cut to the work area, placed at the work area's
// left edge (leaving the room on the right to the dialog) and centred from top to bottom.
ScreenRect fit_preview(const ScreenRect& workarea, int preferred_width, int preferred_height);

// The dialog's place: right of the preview when it fits there, otherwise as far right as the work
// area allows, so it covers as little of the preview's left part (where a receipt is) as it can;
// centred from top to bottom.
ScreenRect place_beside(const ScreenRect& workarea, const ScreenRect& preview, int width,
                        int height);

}  // namespace tillora::shell
