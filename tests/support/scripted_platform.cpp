/*
 * Stands in for the platform in tests: save and open dialogs draw on one queue of scripted
 * answers, and what is asked, opened or previewed is appended to logs that tests read back. One
 * mutex covers the queue, the logs and the preview state, and the readers return copies, so a test
 * can look while commands run on other threads.
 */
#include "support/scripted_platform.h"

#include "util/command_error.h"

namespace tillora::testing {

void ScriptedPlatform::script_dialogs(std::vector<std::optional<std::filesystem::path>> answers) {
    std::lock_guard lock(m_mutex);
    // Replaces whatever is left of an earlier script instead of adding to it.
    m_answers.assign(answers.begin(), answers.end());
}

std::vector<FileDialogOptions> ScriptedPlatform::dialogs() const {
    std::lock_guard lock(m_mutex);
    return m_dialogs;
}

std::vector<std::string> ScriptedPlatform::opened() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

std::optional<std::filesystem::path> ScriptedPlatform::next_answer(
    const FileDialogOptions& options) {
    std::lock_guard lock(m_mutex);
    // Logged before the queue is looked at, so a dialog cancelled for want of an answer still
    // shows up in dialogs().
    m_dialogs.push_back(options);
    if (m_answers.empty()) return std::nullopt;
    std::optional<std::filesystem::path> answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> ScriptedPlatform::save_file(const FileDialogOptions& options) {
    return next_answer(options);
}

std::optional<std::filesystem::path> ScriptedPlatform::open_file(const FileDialogOptions& options) {
    return next_answer(options);
}

void ScriptedPlatform::open_url(std::string_view url) {
    std::lock_guard lock(m_mutex);
    m_opened.emplace_back(url);
}

void ScriptedPlatform::open_path(const std::filesystem::path& path) {
    std::lock_guard lock(m_mutex);
    m_opened.push_back(path.string());
}

std::vector<PrintPreview> ScriptedPlatform::previews() const {
    std::lock_guard lock(m_mutex);
    return m_previews;
}

int ScriptedPlatform::closed_previews() const {
    std::lock_guard lock(m_mutex);
    return m_closed_previews;
}

void ScriptedPlatform::fail_previews(std::string text) {
    std::lock_guard lock(m_mutex);
    m_preview_failure = std::move(text);
}

bool ScriptedPlatform::close_print_preview() {
    std::lock_guard lock(m_mutex);
    // The flag holds a single open state, so two openings followed by two closings count as one
    // closed preview.
    if (!m_preview_open) return false;
    m_preview_open = false;
    ++m_closed_previews;
    return true;
}

void ScriptedPlatform::open_print_preview(const PrintPreview& preview) {
    std::lock_guard lock(m_mutex);
    // Thrown before anything is recorded, so a failed opening leaves previews() and the open state
    // as they were.
    if (m_preview_failure) throw CommandError(*m_preview_failure);
    m_previews.push_back(preview);
    m_preview_open = true;
}

}  // namespace tillora::testing
