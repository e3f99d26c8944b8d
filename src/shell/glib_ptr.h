#pragma once
// Owners for the GLib, GObject and WebKit handles of the shell: each releases its handle with the
// matching unref or free call. Main thread, like every GTK object.

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace tillora::shell {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFreeChars {
    void operator()(char* text) const { g_free(text); }
};
using GCharsPtr = std::unique_ptr<char, GFreeChars>;

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

struct ScriptDialogUnref {
    void operator()(WebKitScriptDialog* dialog) const { webkit_script_dialog_unref(dialog); }
};
using ScriptDialogPtr = std::unique_ptr<WebKitScriptDialog, ScriptDialogUnref>;

struct ContentFilterUnref {
    void operator()(WebKitUserContentFilter* filter) const {
        webkit_user_content_filter_unref(filter);
    }
};
using ContentFilterPtr = std::unique_ptr<WebKitUserContentFilter, ContentFilterUnref>;

}  // namespace tillora::shell
