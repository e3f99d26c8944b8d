#pragma once
// The resource filter of the print windows: WebKit refuses every load of their views but
// documents, which each window's navigation policy narrows to its one address, and data:
// addresses. So a printed document reaches no server, whatever its style sheets, imports, pictures
// and fonts name. The rules are compiled once, asynchronously, into a folder of their own; the
// windows wait for them before they load. Main thread.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

#include "shell/glib_ptr.h"
#include "util/thread_role.h"

namespace tillora::shell {

class PrintResourceFilter {
  public:
    // Starts compiling into `folder`. `settled` runs once from the main loop, when the filter is
    // ready or has failed; a failure is written to the standard error stream, and the windows
    // then load under their documents' content policies alone.
    PrintResourceFilter(const std::filesystem::path& folder, std::function<void()> settled)
        TILLORA_REQUIRES(main_thread_role);
    // Cancels a compilation still running; `settled` is not called then.
    ~PrintResourceFilter();
    PrintResourceFilter(const PrintResourceFilter&) = delete;
    PrintResourceFilter& operator=(const PrintResourceFilter&) = delete;

    bool settled() const { return m_settled; }

    // Adds the filter to a view's content manager; nothing when it failed or is not ready.
    void apply(WebKitUserContentManager* manager) const TILLORA_REQUIRES(main_thread_role);

  private:
    static void on_saved(GObject* store, GAsyncResult* result, gpointer self);

    GObjectPtr<WebKitUserContentFilterStore> m_store;
    GObjectPtr<GCancellable> m_cancellable{g_cancellable_new()};
    ContentFilterPtr m_filter;  // null until compiled, and after a failure
    bool m_settled = false;
    std::function<void()> m_on_settled;
};

}  // namespace tillora::shell
