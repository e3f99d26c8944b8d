#pragma once
// The rules every view of the program follows: it never leaves the program's own pages (a link
// the user clicked to an outside address opens in the default program instead), opens no new
// windows, and answers alert() and confirm() with native message boxes. Main thread.

#include <webkit2/webkit2.h>

#include "commands/platform.h"
#include "util/thread_role.h"

namespace tillora::shell {

// `platform` outlives the view; `parent` is the view's window, the message boxes' parent.
void guard_view(WebKitWebView* view, GtkWindow* parent, PlatformServices& platform)
    TILLORA_REQUIRES(main_thread_role);

}  // namespace tillora::shell
