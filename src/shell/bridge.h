#pragma once
// The command bridge of one window: the injected invoke function, the native handler that carries
// its requests to the dispatcher, and the answers back. Main thread; command bodies run wherever
// the dispatcher puts them and their answers return through the main loop.

#include <webkit2/webkit2.h>

#include <memory>

#include "app/setup.h"
#include "commands/platform.h"
#include "shell/bridge_rules.h"
#include "shell/glib_ptr.h"
#include "util/thread_role.h"

namespace tillora::shell {

// Where one message's answer goes: its reply and the script context to build the value in.
struct ReplyChannel {
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
};

class Bridge {
  public:
    // `app` is filled by set-up; messages are handled only from the main loop, which runs after
    // set-up, so it is set by then. Both references outlive the bridge.
    Bridge(BridgeRole role, const std::unique_ptr<App>& app, PlatformServices& platform)
        TILLORA_REQUIRES(main_thread_role);
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // The content manager to create the window's view with.
    WebKitUserContentManager* content_manager() const { return m_manager.get(); }

    // The view whose address decides whether a message comes from the program's own page.
    void set_view(WebKitWebView* view) TILLORA_REQUIRES(main_thread_role) { m_view = view; }

  private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(const std::string& text, ReplyChannel reply) TILLORA_REQUIRES(main_thread_role);

    BridgeRole m_role;
    const std::unique_ptr<App>& m_app;
    PlatformServices& m_platform;
    GObjectPtr<WebKitUserContentManager> m_manager;
    WebKitWebView* m_view TILLORA_GUARDED_BY(main_thread_role) = nullptr;  // owned by its window
};

}  // namespace tillora::shell
