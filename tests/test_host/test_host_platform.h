#pragma once
// The test host's platform services: nothing is launched and no dialog is shown.
//
//   TILLORA_TEST_PLATFORM_LOG=FILE  appends one JSON line to FILE per thing the program would open
//       ({"open_path": PATH} or {"open_url": URL}), and opening then counts as success; and one
//       per native dialog ({"dialog": "save"|"open", "title": ..., "proposed_name": ...,
//       "filters": [{"name": ..., "extensions": [...]}]}), and one per language the pages hand
//       the web view ({"page_language": TAG}). Unset: opening fails as headless.
//   TILLORA_TEST_DIALOG_PATH=PATH   every save and open dialog answers PATH. Unset: every dialog
//       is cancelled.
//
// The server search probes the given LAN address's network, on the given port, when they are
// given. Any thread.

#include <mutex>
#include <optional>
#include <string>

#include "commands/platform.h"
#include "util/json_writer.h"

namespace tillora {

class TestHostPlatform final : public PlatformServices {
  public:
    // Reads the two variables once.
    TestHostPlatform(std::optional<std::string> lan_address, std::optional<int> lan_scan_port);

    std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) override;
    std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) override;
    void open_url(std::string_view url) override;
    void open_path(const std::filesystem::path& path) override;
    void use_page_language(const std::string& tag) override;
    bool close_print_preview() override;
    void open_print_preview(const PrintPreview& preview) override;
    std::vector<std::string> local_ips() override;
    int lan_scan_port() override;

  private:
    std::optional<std::filesystem::path> dialog(const char* kind, const FileDialogOptions& options);
    // False when there is no log, so the caller falls back to the headless behaviour.
    bool log(const json& line);

    std::optional<std::string> m_lan_address;
    std::optional<int> m_lan_scan_port;
    std::optional<std::string> m_log_file;
    std::optional<std::filesystem::path> m_dialog_path;
    std::mutex m_log_mutex;  // one line at a time into the log
};

}  // namespace tillora
