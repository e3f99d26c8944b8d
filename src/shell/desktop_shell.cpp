#include "shell/desktop_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/setup.h"
#include "shell/bridge.h"
#include "shell/glib_ptr.h"
#include "shell/gtk_platform.h"
#include "shell/main_window.h"
#include "shell/page_origin.h"
#include "shell/page_scheme.h"
#include "shell/print_window.h"
#include "shell/smoke_test.h"
#include "shell/window_icon.h"
#include "util/app_identity.h"
#include "util/thread_role.h"

namespace tillora::shell {
namespace {

// Start-up failures end the program with the status of an aborted start.
[[noreturn]] void fatal(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::exit(101);
}

// Page storage (localStorage: the sidebar state, the till's held sales) persists under the
// application data folder.
GObjectPtr<WebKitWebContext> persistent_web_context(const std::filesystem::path& app_data)
    TILLORA_REQUIRES(main_thread_role) {
    const std::string data_dir = (app_data / "webview").string();
    const std::string cache_dir = (app_data / "webview-cache").string();
    GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                     "base-cache-directory", cache_dir.c_str(), nullptr)));
    GObjectPtr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(data.get()));
    register_page_scheme(context.get());
    return context;
}

}  // namespace

int run(int argc, char** argv) {
    // Called by main(): the thread that runs the program's GTK loop.
    main_thread_role.enter();
    // The desktop finds the program's entry and icon by its identifier: the Wayland application
    // id and the X11 window class both come from this name.
    g_set_prgname(std::string(k_app_identifier).c_str());
    gtk_init(&argc, &argv);
    try {
        set_program_icon();
    } catch (const std::exception& error) {
        fatal(error.what());
    }
    std::filesystem::path app_data;
    try {
        app_data = default_app_data_folder();
    } catch (const std::exception& error) {
        fatal(error.what());
    }

    // Declared first so that it outlives the App, whose workers may still be in a dialog.
    GtkPlatform platform;
    std::unique_ptr<App> app;
    GObjectPtr<WebKitWebContext> context = persistent_web_context(app_data);
    Bridge bridge(BridgeRole::main, app, platform);
    MainWindow window(context.get(), bridge, platform);
    int exit_status = 0;
    start_smoke_test_if_asked(window.view(), exit_status);
    // The page's load starts first: its web process takes longer to start than the set-up below,
    // which holds the main loop (and so the page's files and commands) until it is done.
    window.open(k_main_page);
    platform.set_parent(window.window());
    // The print windows' compiled resource filter is a cache beside the web view's own.
    PrintWindows print_windows(context.get(), window.window(), app, platform,
                               app_data / "webview-cache" / "print-filter");
    platform.set_print_windows(&print_windows);
    platform.set_web_context(context.get());

    // Holds the main thread, so no message of the page is handled before every shared state exists.
    try {
        app = setup_app(app_data, platform, developer_tools_from_arguments(argc, argv));
    } catch (const std::exception& error) {
        fatal(error.what());
    }
    gtk_main();
    return exit_status;
}

}  // namespace tillora::shell
