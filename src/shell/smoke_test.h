#pragma once
// Test only: lets the shell's smoke test drive the real window. When TILLORA_SMOKE_SCRIPT is set,
// its text runs as the body of an async function in the main page once the page has loaded; the
// program prints "smoke result: JSON" (or "smoke error: TEXT") and quits. Main thread.

#include <webkit2/webkit2.h>

#include "util/thread_role.h"

namespace tillora::shell {

// True when the smoke test was asked for; `exit_status` then becomes 1 if the script fails. Both
// outlive the event loop.
bool start_smoke_test_if_asked(WebKitWebView* view, int& exit_status)
    TILLORA_REQUIRES(main_thread_role);

}  // namespace tillora::shell
