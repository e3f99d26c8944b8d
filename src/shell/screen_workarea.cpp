/*
 * Finds the usable rectangle of one monitor through GDK, falling back from the window's monitor to
 * the primary one.
 */
#include "shell/screen_workarea.h"

namespace tillora::shell {

ScreenRect workarea_for(GtkWindow* window) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* shown = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
    GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(display, shown)
                                : gdk_display_get_primary_monitor(display);
    // A display need not have a primary monitor; its first one then stands in.
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

}  // namespace tillora::shell
