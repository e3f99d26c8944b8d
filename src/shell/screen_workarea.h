#pragma once
// The work area (the monitor less its panels) a window opens on, read from GDK; GTK main thread.

#include <gtk/gtk.h>

#include "shell/window_fit.h"
#include "util/thread_role.h"

namespace tillora::shell {

// The work area of the monitor that `window` is on, or of the primary monitor when `window` is
// null or not yet shown; all zero when the display names no monitor.
ScreenRect workarea_for(GtkWindow* window) TILLORA_REQUIRES(main_thread_role);

}  // namespace tillora::shell
