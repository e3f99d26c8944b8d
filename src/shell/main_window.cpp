/*
 * Builds the top-level window around one web view and ties the view to the bridge, the navigation
 * guards and the drop-down popup before anything loads. Construction leaves the window hidden;
 * open() starts the load and then shows it. Destroying the window quits the GTK loop.
 */
#include "shell/main_window.h"

#include <string>

#include "shell/option_menu.h"
#include "shell/screen_workarea.h"
#include "shell/view_guards.h"
#include "shell/window_fit.h"
#include "util/app_identity.h"

namespace tillora::shell {
namespace {

constexpr WindowSize k_preferred{1400, 900};
constexpr WindowSize k_smallest{1200, 700};

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, Bridge& bridge, PlatformServices& platform)
    : m_window(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      m_view(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "user-content-manager", bridge.content_manager(),
                                          nullptr))) {
    gtk_window_set_title(m_window, std::string(k_product_name).c_str());
    const WindowSize size = fit_main_window(workarea_for(nullptr), k_preferred, k_smallest);
    gtk_window_set_default_size(m_window, size.width, size.height);
    // Only the minimum is flagged as set, so GTK ignores the zeros in the other fields.
    GdkGeometry limits{};
    limits.min_width = k_smallest.width;
    limits.min_height = k_smallest.height;
    gtk_window_set_geometry_hints(m_window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    g_signal_connect(m_window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    // The bridge judges messages by this view's address, so it must know the view before a page
    // can send any.
    bridge.set_view(m_view);
    guard_view(m_view, m_window, platform);
    use_plain_option_menus(m_view);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
}

void MainWindow::open(std::string_view address) {
    // The copy supplies the terminating null that a string_view does not promise.
    webkit_web_view_load_uri(m_view, std::string(address).c_str());
    gtk_widget_show_all(GTK_WIDGET(m_window));
}

}  // namespace tillora::shell
