// The yardstick of the cold-start bench: the least a WebKitGTK program does to show the main
// page. One window of the program's size with one web view, the embedded files served from the
// program's own scheme, and nothing else: no data folder, no database, no command bridge. The
// page's script runs and its commands fail at once, so the page comes up as far as it can without
// a backend. TILLORA_SMOKE_SCRIPT says when it is ready, as it does for the program.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/glib_ptr.h"
#include "shell/page_origin.h"
#include "shell/page_scheme.h"
#include "shell/smoke_test.h"
#include "util/thread_role.h"

int main(int argc, char** argv) {
    using namespace tillora::shell;
    tillora::main_thread_role.enter();
    gtk_init(&argc, &argv);
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new());
    register_page_scheme(context.get());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);

    int exit_status = 0;
    start_smoke_test_if_asked(view, exit_status);
    webkit_web_view_load_uri(view, std::string(k_main_page).c_str());
    gtk_main();
    return exit_status;
}
