#pragma once
// A whole application on a fresh temporary data folder, driven through the real dispatcher the
// way the pages drive it: each call is dispatched and waited for.

#include <memory>
#include <string_view>

#include "app/setup.h"
#include "support/temp_dir.h"

namespace tillora::testing {

class AppHarness {
  public:
    // The developer tools are off, as in the desktop program started without its option.
    AppHarness();
    explicit AppHarness(DeveloperTools developer_tools);
    // With these platform services (dialogs, opener, print preview), which outlive the harness.
    explicit AppHarness(PlatformServices& platform);
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    App& app() { return *m_app; }
    db::DbPool& pool() { return *m_app->state().pool; }
    const AppPaths& paths() const { return m_app->paths(); }

    // The command's answer as the page would receive it; an unknown name answers
    // "Command {} not found" as the shell does.
    CommandResult call(std::string_view name, const json& args = json::object());

    // The parsed answer of a call that must succeed; a failure is reported with its text and
    // gives null.
    json ok(std::string_view name, const json& args = json::object());

    // The error text of a call that must fail; a success is reported and gives "".
    std::string error(std::string_view name, const json& args = json::object());

    // Writes the terminal's connection settings: "client" with a server URL forwards from the
    // next command on; any other mode runs commands here again.
    void set_connection_mode(const std::string& mode, const std::string& server_url = "");

    // Starts this terminal's LAN server on a free loopback port and gives its base URL.
    std::string start_lan_server();
    // The server's pairing key, as its file holds it.
    std::string lan_key() const;

  private:
    TempDir m_dir;
    std::unique_ptr<App> m_app;
};

}  // namespace tillora::testing
