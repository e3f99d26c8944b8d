#pragma once
// The desktop's platform services: GtkFileChooserNative dialogs and GIO's default programs.
// Callable from any thread; GTK work is carried to the main thread, and a worker that calls in
// waits there until the dialog closes.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "commands/platform.h"
#include "util/thread_role.h"

namespace tillora::shell {

class PrintWindows;

class GtkPlatform final : public PlatformServices {
  public:
    // The dialogs' parent; set on the main thread once the window exists.
    void set_parent(GtkWindow* parent) TILLORA_REQUIRES(main_thread_role) { m_parent = parent; }
    // The print-preview windows; set on the main thread before the first command runs.
    void set_print_windows(PrintWindows* windows) TILLORA_REQUIRES(main_thread_role) {
        m_print_windows = windows;
    }
    // The pages' web context, whose languages follow the pages'; set on the main thread before
    // the first command runs.
    void set_web_context(WebKitWebContext* context) TILLORA_REQUIRES(main_thread_role) {
        m_web_context = context;
    }

    std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) override;
    std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) override;
    void open_url(std::string_view url) override;
    void open_path(const std::filesystem::path& path) override;
    bool close_print_preview() override;
    void open_print_preview(const PrintPreview& preview) override;
    void use_page_language(const std::string& tag) override;

  private:
    std::optional<std::filesystem::path> choose(GtkFileChooserAction action,
                                                const FileDialogOptions& options);

    GtkWindow* m_parent TILLORA_GUARDED_BY(main_thread_role) = nullptr;  // owned by GTK
    PrintWindows* m_print_windows TILLORA_GUARDED_BY(main_thread_role) = nullptr;
    // Owned by the shell.
    WebKitWebContext* m_web_context TILLORA_GUARDED_BY(main_thread_role) = nullptr;
};

}  // namespace tillora::shell
