/*
 * Connects a view to handlers that decide where it may navigate, show its alert and confirm boxes,
 * and refuse it new windows. For a navigation, the handler describes WebKit's decision as a plain
 * request, has it judged, and then loads the address, drops it, or drops it and hands it to the
 * platform to open. The handlers hold plain pointers to the platform and the parent window, so
 * both must outlive the view's signals.
 */
#include "shell/view_guards.h"

#include <cstdio>

#include "shell/bridge_rules.h"
#include "shell/glib_ptr.h"

namespace tillora::shell {
namespace {

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer platform) {
    // A response decision is of another type, which the cast below would not fit; FALSE leaves it
    // to WebKit.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The second value marks a request for a new window. The third needs both a link click and a
    // user gesture, so a click made by a script alone does not count.
    const NavigationRequest request{
        uri ? std::optional<std::string_view>(uri) : std::nullopt,
        type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION,
        webkit_navigation_action_get_navigation_type(action) ==
                WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
            webkit_navigation_action_is_user_gesture(action),
    };
    const NavigationVerdict verdict = judge_navigation(request);
    if (verdict == NavigationVerdict::load) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Refused before the platform is called, so the view stays on its page even when opening
    // outside fails.
    webkit_policy_decision_ignore(decision);
    if (verdict == NavigationVerdict::open_outside) {
        // An exception must not unwind through the C code of WebKit and GLib that called this
        // handler, so it ends here as a message.
        try {
            static_cast<PlatformServices*>(platform)->open_url(uri);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot open %s: %s\n", uri, error.what());
        }
    }
    return TRUE;
}

void close_on_response(GtkDialog* dialog, gint, gpointer) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkWidget* message_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                       const char* text) {
    // The text goes in as an argument, not as the format, so a message such as "50% done" shows
    // unchanged.
    GtkWidget* box =
        gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type, buttons, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(parent));
    return box;
}

// Takes over the reference made when the box was built and drops it on return. The answer has to
// be set before the dialog is closed, since closing lets the waiting script go on with it.
void answer_confirm(GtkDialog* box, gint response, gpointer owned_dialog) {
    ScriptDialogPtr dialog(static_cast<WebKitScriptDialog*>(owned_dialog));
    // Only the OK button confirms; Cancel and closing the box both count as no.
    webkit_script_dialog_confirm_set_confirmed(dialog.get(), response == GTK_RESPONSE_OK);
    webkit_script_dialog_close(dialog.get());
    gtk_widget_destroy(GTK_WIDGET(box));
}

// alert() returns at once while its box stays open; confirm() waits for the user's answer, as
// its caller expects a value. Other kinds keep WebKit's own handling.
gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent_window) {
    auto* parent = static_cast<GtkWindow*>(parent_window);
    const char* text = webkit_script_dialog_get_message(dialog);
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: {
            GtkWidget* box = message_box(parent, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text);
            g_signal_connect(box, "response", G_CALLBACK(close_on_response), nullptr);
            gtk_widget_show(box);
            return TRUE;
        }
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: {
            GtkWidget* box = message_box(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text);
            gtk_window_set_modal(GTK_WINDOW(box), TRUE);
            // The extra reference keeps WebKit's dialog pending after this handler returns;
            // without it the script would get its answer before the user gave one.
            g_signal_connect(box, "response", G_CALLBACK(answer_confirm),
                             webkit_script_dialog_ref(dialog));
            gtk_widget_show(box);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

// Connect before the view's first load, so that this load is judged too.
void guard_view(WebKitWebView* view, GtkWindow* parent, PlatformServices& platform) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &platform);
    g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog), parent);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), nullptr);
}

}  // namespace tillora::shell
