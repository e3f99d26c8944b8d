/*
 * Answers the program's platform calls during a test run with preset values, recording requests as
 * JSON lines when a log file is configured. The environment is read once, in the constructor, and
 * no method changes the settings afterwards, so only the append to the file takes the mutex. Save
 * and open dialogs share one helper that logs the request and returns the preset path. Opening a
 * URL or a path goes to the headless platform only when log() returns false, while print previews
 * go there in either case.
 */
#include "test_host/test_host_platform.h"

#include <cstdlib>
#include <fstream>

namespace tillora {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so an empty dialog path cancels the dialog
    // instead of answering an empty path.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

TestHostPlatform::TestHostPlatform(std::optional<std::string> lan_address,
                                   std::optional<int> lan_scan_port)
    : m_lan_address(std::move(lan_address)),
      m_lan_scan_port(lan_scan_port),
      m_log_file(variable("TILLORA_TEST_PLATFORM_LOG")) {
    if (auto path = variable("TILLORA_TEST_DIALOG_PATH")) m_dialog_path = *path;
}

bool TestHostPlatform::log(const json& line) {
    if (!m_log_file) return false;
    const std::lock_guard lock(m_log_mutex);
    // The temporary stream closes at the end of this statement, still under the lock, so the line
    // has left the stream's buffer before another thread can append.
    std::ofstream(*m_log_file, std::ios::app) << write_json(line) << '\n';
    return true;
}

std::optional<std::filesystem::path> TestHostPlatform::dialog(const char* kind,
                                                              const FileDialogOptions& options) {
    json filters = json::array();
    for (const FileFilter& filter : options.filters) {
        filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    }
    log({{"dialog", kind},
         {"title", options.title},
         {"proposed_name", options.proposed_name},
         {"filters", std::move(filters)}});
    // The result of log() is ignored here: the answer is the same with or without a log file.
    return m_dialog_path;
}

std::optional<std::filesystem::path> TestHostPlatform::save_file(const FileDialogOptions& options) {
    return dialog("save", options);
}

std::optional<std::filesystem::path> TestHostPlatform::open_file(const FileDialogOptions& options) {
    return dialog("open", options);
}

void TestHostPlatform::open_url(std::string_view url) {
    if (!log({{"open_url", url}})) headless_platform().open_url(url);
}

void TestHostPlatform::use_page_language(const std::string& tag) { log({{"page_language", tag}}); }

void TestHostPlatform::open_path(const std::filesystem::path& path) {
    if (!log({{"open_path", path.string()}})) headless_platform().open_path(path);
}

bool TestHostPlatform::close_print_preview() { return headless_platform().close_print_preview(); }

void TestHostPlatform::open_print_preview(const PrintPreview& preview) {
    headless_platform().open_print_preview(preview);
}

std::vector<std::string> TestHostPlatform::local_ips() {
    // Without a given address the base class supplies the list; with one, the list holds that
    // address alone.
    return m_lan_address ? std::vector<std::string>{*m_lan_address} : PlatformServices::local_ips();
}

int TestHostPlatform::lan_scan_port() {
    return m_lan_scan_port.value_or(PlatformServices::lan_scan_port());
}

}  // namespace tillora
