#pragma once
// The print-preview window, "print_window": "Print Preview", 860 x 1000 where the screen it opens
// on has room (cut to fit it otherwise), at most one at a time; its print dialog opens beside it.
// It shows either the written preview file, with no command bridge and none of the document's
// scripts, or the embedded print page, whose bridge answers get_print_html alone. It loads no
// other address: the preview file has a content policy that admits inline styles and data:
// pictures only, and the resource filter refuses every load but the document and data:
// addresses in both. It prints once per document: the preview file 1.2 s after it starts
// loading, the print page when the page asks. A window closed before then prints nothing. Main
// thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>

#include "app/setup.h"
#include "commands/platform.h"
#include "shell/bridge.h"
#include "shell/print_resource_filter.h"
#include "util/thread_role.h"

namespace tillora::shell {

class PrintWindows {
  public:
    // `context`, `parent`, `app` and `platform` outlive this object. A window opens on the monitor
    // of `parent` (the primary one when null). The resource filter is compiled into
    // `filter_folder`; a window opened before it is ready waits for it.
    PrintWindows(WebKitWebContext* context, GtkWindow* parent, const std::unique_ptr<App>& app,
                 PlatformServices& platform, const std::filesystem::path& filter_folder)
        TILLORA_REQUIRES(main_thread_role);
    ~PrintWindows();
    PrintWindows(const PrintWindows&) = delete;
    PrintWindows& operator=(const PrintWindows&) = delete;

    // Closes the open window; true when there was one.
    bool close() TILLORA_REQUIRES(main_thread_role);

    // Opens the window on the preview. Throws CommandError when it cannot be built.
    void open(const PrintPreview& preview) TILLORA_REQUIRES(main_thread_role);

    // The open window's view, or null.
    WebKitWebView* view() const TILLORA_REQUIRES(main_thread_role);

    // One open window; declared here for the callbacks of its file.
    struct Window;

  private:
    static void on_destroy(GtkWidget*, gpointer window);
    // Loads the open window once the filter has settled.
    void load_when_filtered() TILLORA_REQUIRES(main_thread_role);

    WebKitWebContext* m_context;
    GtkWindow* m_parent;
    // The print page's bridge, shared by the print-page windows one after another.
    std::unique_ptr<Bridge> m_print_bridge;
    Window* m_open = nullptr;  // deleted when its GtkWindow is destroyed
    PrintResourceFilter m_filter;
};

}  // namespace tillora::shell
