/*
 * Carries file dialogs, default-program launches and print-preview calls to the main thread and
 * brings the result, or the exception, back to the calling thread. The public methods pass their
 * work to one helper, which runs it in place or queues it on the default main context and blocks.
 * Pointers set by the shell are read only inside that work, after the main thread role is entered.
 */
#include "shell/gtk_platform.h"

#include <future>
#include <string>

#include "shell/glib_ptr.h"
#include "shell/print_window.h"
#include "util/command_error.h"

namespace tillora::shell {
namespace {

// Runs `work` on the main thread and answers its result (or rethrows its exception) to the caller.
template <class Work>
auto on_main_thread(Work work) -> decltype(work()) {
    if (g_main_context_is_owner(g_main_context_default())) return work();
    using Result = decltype(work());
    // The task stays on this stack and is passed by address, which works because get() below
    // blocks until the work has finished. It also catches what the work throws, so no exception
    // unwinds through GLib's C frames; get() rethrows it here.
    std::packaged_task<Result()> task(std::move(work));
    std::future<Result> result = task.get_future();
    g_main_context_invoke(
        nullptr,
        [](gpointer pending) -> gboolean {
            (*static_cast<std::packaged_task<Result()>*>(pending))();
            // The source must run once only: a second call would reach a spent task on a stack
            // frame that may be gone.
            return G_SOURCE_REMOVE;
        },
        &task);
    return result.get();
}

void launch_default(const std::string& uri) {
    GError* raw_error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error)) {
        // GLib sets the error only on failure; this owner frees it as the throw leaves the block.
        GErrorPtr error(raw_error);
        throw CommandError(error->message);
    }
}

}  // namespace

std::optional<std::filesystem::path> GtkPlatform::choose(GtkFileChooserAction action,
                                                         const FileDialogOptions& options) {
    // Capturing by reference is enough, as the caller waits until the dialog has closed.
    return on_main_thread([&]() -> std::optional<std::filesystem::path> {
        main_thread_role.enter();
        GObjectPtr<GtkFileChooserNative> dialog(
            gtk_file_chooser_native_new(options.title.c_str(), m_parent, action, nullptr, nullptr));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            if (!options.proposed_name.empty())
                gtk_file_chooser_set_current_name(chooser, options.proposed_name.c_str());
        }
        for (const FileFilter& filter : options.filters) {
            GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser takes it
            gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
            for (const std::string& extension : filter.extensions) {
                // Extensions come without their dot: "csv" becomes the pattern "*.csv".
                gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
            }
            gtk_file_chooser_add_filter(chooser, gtk_filter);
        }
        // No value means the user did not accept, which callers can tell from the empty path
        // below.
        if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT)
            return std::nullopt;
        // A location that is not a local file answers an empty path.
        GCharsPtr file_name(gtk_file_chooser_get_filename(chooser));
        return file_name ? std::filesystem::path(file_name.get()) : std::filesystem::path();
    });
}

std::optional<std::filesystem::path> GtkPlatform::save_file(const FileDialogOptions& options) {
    return choose(GTK_FILE_CHOOSER_ACTION_SAVE, options);
}

std::optional<std::filesystem::path> GtkPlatform::open_file(const FileDialogOptions& options) {
    return choose(GTK_FILE_CHOOSER_ACTION_OPEN, options);
}

void GtkPlatform::open_url(std::string_view url) {
    on_main_thread([uri = std::string(url)] { launch_default(uri); });
}

void GtkPlatform::open_path(const std::filesystem::path& path) {
    GError* raw_error = nullptr;
    GCharsPtr uri(g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, &raw_error));
    if (!uri) {
        GErrorPtr error(raw_error);
        throw CommandError(error->message);
    }
    open_url(uri.get());
}

void GtkPlatform::use_page_language(const std::string& tag) {
    on_main_thread([this, tag] {
        main_thread_role.enter();
        // Without a web context the request is dropped silently.
        if (!m_web_context) return;
        const char* languages[] = {tag.c_str(), nullptr};
        webkit_web_context_set_preferred_languages(m_web_context, languages);
    });
}

bool GtkPlatform::close_print_preview() {
    return on_main_thread([this] {
        main_thread_role.enter();
        return m_print_windows && m_print_windows->close();
    });
}

void GtkPlatform::open_print_preview(const PrintPreview& preview) {
    on_main_thread([&] {
        main_thread_role.enter();
        // Opening without the print windows is an error that reaches the caller, while closing
        // without them just answers false.
        if (!m_print_windows) throw CommandError("No print preview window");
        m_print_windows->open(preview);
    });
}

}  // namespace tillora::shell
