// The main window under Xvfb: it is shown only once its page is asked for, so that the page's web
// process starts while the window is realized and drawn rather than after.

#include "shell/main_window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "app/setup.h"
#include "commands/platform.h"
#include "shell/glib_ptr.h"

namespace tillora::shell {
namespace {

constexpr const char* k_page = "data:text/html,<title>page</title>";

struct Shown {
    WebKitWebView* view;
    std::optional<std::string> page_asked;  // the view's address when the window was shown
};

void on_show(GtkWidget*, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    const char* uri = webkit_web_view_get_uri(shown->view);
    shown->page_asked = uri ? uri : "";
}

TEST(MainWindow, IsShownOnlyOnceItsPageIsAskedFor) {
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
    std::unique_ptr<App> app;
    Bridge bridge(BridgeRole::main, app, headless_platform());
    MainWindow window(context.get(), bridge, headless_platform());
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window.window())));

    Shown shown{window.view(), std::nullopt};
    g_signal_connect(window.window(), "show", G_CALLBACK(on_show), &shown);
    window.open(k_page);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window.window())));
    EXPECT_EQ(shown.page_asked, std::optional<std::string>(k_page));
    g_signal_handlers_disconnect_by_data(window.window(), &shown);
    // Hidden, not destroyed: destroying the window ends the event loop, which no test runs.
    gtk_widget_hide(GTK_WIDGET(window.window()));
}

}  // namespace
}  // namespace tillora::shell
