#pragma once
// Platform services for tests: dialogs answer from a script instead of asking anyone, and
// whatever a command opens is written down instead of launched. Any thread.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "commands/platform.h"

namespace tillora::testing {

class ScriptedPlatform final : public PlatformServices {
  public:
    // The answers of the next dialogs, save and open alike, in order; nullopt is a cancel. A
    // dialog with no answer left is cancelled.
    void script_dialogs(std::vector<std::optional<std::filesystem::path>> answers);

    // Every dialog shown so far, and every address or path opened, in order.
    std::vector<FileDialogOptions> dialogs() const;
    std::vector<std::string> opened() const;

    // The print previews opened so far, and how many open ones were closed. After
    // fail_previews(text) every opening throws CommandError(text).
    std::vector<PrintPreview> previews() const;
    int closed_previews() const;
    void fail_previews(std::string text);

    std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) override;
    std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) override;
    void open_url(std::string_view url) override;
    void open_path(const std::filesystem::path& path) override;
    bool close_print_preview() override;
    void open_print_preview(const PrintPreview& preview) override;

  private:
    std::optional<std::filesystem::path> next_answer(const FileDialogOptions& options);

    mutable std::mutex m_mutex;
    std::deque<std::optional<std::filesystem::path>> m_answers;  // guarded by m_mutex
    std::vector<FileDialogOptions> m_dialogs;                    // guarded by m_mutex
    std::vector<std::string> m_opened;                           // guarded by m_mutex
    std::vector<PrintPreview> m_previews;                        // guarded by m_mutex
    bool m_preview_open = false;                                 // guarded by m_mutex
    int m_closed_previews = 0;                                   // guarded by m_mutex
    std::optional<std::string> m_preview_failure;                // guarded by m_mutex
};

}  // namespace tillora::testing
