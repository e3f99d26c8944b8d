/*
 * Gives PlatformServices its default method bodies and a shared implementation for programs
 * without a desktop, where dialogs return nullopt as if cancelled, opening a URL or path throws
 * CommandError, and print previews do nothing.
 */
#include "commands/platform.h"

#include <fmt/format.h>

#include "services/terminal/local_addresses.h"
#include "services/terminal/server_discovery.h"
#include "util/command_error.h"

namespace tillora {
namespace {

class HeadlessPlatform final : public PlatformServices {
  public:
    std::optional<std::filesystem::path> save_file(const FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> open_file(const FileDialogOptions&) override {
        return std::nullopt;
    }
    void open_url(std::string_view url) override {
        throw CommandError(fmt::format("No desktop to open {}", url));
    }
    void open_path(const std::filesystem::path& path) override {
        throw CommandError(fmt::format("No desktop to open {}", path.string()));
    }
    // False tells print_html that no window was closed, so it skips its 200 ms pause.
    bool close_print_preview() override { return false; }
    void open_print_preview(const PrintPreview&) override {}
};

}  // namespace

std::vector<std::string> PlatformServices::local_ips() { return get_local_ips(); }

int PlatformServices::lan_scan_port() { return k_lan_server_port; }

void PlatformServices::use_page_language(const std::string&) {}

PlatformServices& headless_platform() {
    // Holds no fields, so the one instance can serve callers on several threads.
    static HeadlessPlatform platform;
    return platform;
}

}  // namespace tillora
