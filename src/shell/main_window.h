#pragma once
// The program's one window: "Tillora Manager", 1400 x 900, never smaller than 1200 x 700, holding
// the web view of the main page, shown once its page is asked for. Closing it ends the event loop.
// Main thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "commands/platform.h"
#include "shell/bridge.h"
#include "util/thread_role.h"

namespace tillora::shell {

class MainWindow {
  public:
    // `context`, `bridge` and `platform` outlive the window.
    MainWindow(WebKitWebContext* context, Bridge& bridge, PlatformServices& platform)
        TILLORA_REQUIRES(main_thread_role);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Starts loading `address`, then shows the window: the page's web process starts while the
    // window is realized and drawn, rather than after it.
    void open(std::string_view address) TILLORA_REQUIRES(main_thread_role);

    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

  private:
    GtkWindow* m_window;    // a toplevel: GTK owns it until it is closed
    WebKitWebView* m_view;  // owned by m_window
};

}  // namespace tillora::shell
