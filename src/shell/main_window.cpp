#include "shell/main_window.h"

#include <string>

#include "shell/view_guards.h"
#include "util/app_identity.h"

namespace tillora::shell {
namespace {

constexpr int k_width = 1400;
constexpr int k_height = 900;
constexpr int k_min_width = 1200;
constexpr int k_min_height = 700;

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, Bridge& bridge, PlatformServices& platform)
    : m_window(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      m_view(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "user-content-manager", bridge.content_manager(),
                                          nullptr))) {
    gtk_window_set_title(m_window, std::string(k_product_name).c_str());
    gtk_window_set_default_size(m_window, k_width, k_height);
    GdkGeometry limits{};
    limits.min_width = k_min_width;
    limits.min_height = k_min_height;
    gtk_window_set_geometry_hints(m_window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    g_signal_connect(m_window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    bridge.set_view(m_view);
    guard_view(m_view, m_window, platform);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show_all(GTK_WIDGET(m_window));
}

}  // namespace tillora::shell
