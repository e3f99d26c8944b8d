/*
 * Runs a script from the environment inside a view, prints the outcome and ends the GTK main loop.
 * One heap record carries the script, the caller's exit status and a started flag from the load
 * signal to the finishing callback. The signal must be connected before the page finishes loading,
 * since that event starts the script.
 */
#include "shell/smoke_test.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/glib_ptr.h"

namespace tillora::shell {
namespace {

struct SmokeTest {
    std::string script;
    int* exit_status;
    bool started = false;
};

void finished(GObject* view, GAsyncResult* result, gpointer data) {
    auto* test = static_cast<SmokeTest*>(data);
    GError* raw_error = nullptr;
    GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &raw_error));
    if (value) {
        // A script that returns nothing yields undefined, which has no JSON form, so the text is
        // null then.
        GCharsPtr text(jsc_value_to_json(value.get(), 0));
        std::printf("smoke result: %s\n", text ? text.get() : "undefined");
    } else {
        GErrorPtr error(raw_error);
        std::printf("smoke error: %s\n", error->message);
        *test->exit_status = 1;
    }
    std::fflush(stdout);
    gtk_main_quit();
}

void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* test = static_cast<SmokeTest*>(data);
    // A view reports a finished load again after a reload or navigation; the flag keeps the script
    // to the first.
    if (event != WEBKIT_LOAD_FINISHED || test->started) return;
    test->started = true;
    webkit_web_view_call_async_javascript_function(view, test->script.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, finished, test);
}

}  // namespace

bool start_smoke_test_if_asked(WebKitWebView* view, int& exit_status) {
    const char* script = std::getenv("TILLORA_SMOKE_SCRIPT");
    if (!script) return false;
    // Lives until the process ends, like the window it watches.
    auto* test = new SmokeTest{script, &exit_status};
    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), test);
    return true;
}

}  // namespace tillora::shell
