#include "support/scripted_platform.h"

namespace tillora::testing {

void ScriptedPlatform::script_dialogs(std::vector<std::optional<std::filesystem::path>> answers) {
    std::lock_guard lock(m_mutex);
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

std::optional<std::filesystem::path> ScriptedPlatform::next_answer(const FileDialogOptions& options) {
    std::lock_guard lock(m_mutex);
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

}  // namespace tillora::testing
