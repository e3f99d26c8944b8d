/*
 * Runs an application inside a test and turns its callback-based dispatcher into blocking calls.
 * Each command goes through call, and the success and failure variants add a test failure when the
 * outcome is not the expected one, then return an empty value so that the test can go on. The
 * connection settings and the pairing key are reached through files in the application's folders,
 * while the LAN server's address is set in shared state before its start command.
 */
#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <future>

#include "services/lan_server/pairing_key.h"
#include "services/terminal/connection_config.h"
#include "util/read_file.h"

namespace tillora::testing {

AppHarness::AppHarness() : m_app(setup_app(m_dir.path() / "app")) {}

AppHarness::AppHarness(DeveloperTools developer_tools)
    : m_app(setup_app(m_dir.path() / "app", headless_platform(), developer_tools)) {}

AppHarness::AppHarness(PlatformServices& platform)
    : m_app(setup_app(m_dir.path() / "app", platform)) {}

// The application joins its workers first, while the folder still exists.
AppHarness::~AppHarness() { m_app.reset(); }

CommandResult AppHarness::call(std::string_view name, const json& args) {
    std::promise<CommandResult> done;
    auto answer = done.get_future();
    if (!m_app->dispatcher().dispatch(
            name, args, [&](CommandResult result) { done.set_value(std::move(result)); })) {
        // A refused dispatch leaves the promise unset, so waiting on the future here would never
        // end.
        return {false, command_not_found_text(name)};
    }
    return answer.get();
}

json AppHarness::ok(std::string_view name, const json& args) {
    const CommandResult result = call(name, args);
    if (!result.ok) {
        ADD_FAILURE() << name << " " << args.dump() << " failed: " << result.text;
        return nullptr;
    }
    return json::parse(result.text);
}

std::string AppHarness::error(std::string_view name, const json& args) {
    const CommandResult result = call(name, args);
    if (result.ok) {
        ADD_FAILURE() << name << " " << args.dump() << " succeeded: " << result.text;
        return "";
    }
    return result.text;
}

void AppHarness::set_connection_mode(const std::string& mode, const std::string& server_url) {
    // Starts from the defaults, so each call also resets the settings it does not take.
    ConnectionConfig config = default_connection_config();
    config.mode = mode;
    config.server_url = server_url;
    save_connection_config(paths().app_data, config);
}

std::string AppHarness::start_lan_server() {
    {
        LanServerState& lan = m_app->state().server_state;
        MutexLock lock(lan.mutex);
        lan.bind_address = "127.0.0.1";
        // Port 0 lets the system pick a free port, which is why the URL is built from
        // server_status afterwards.
        lan.port = 0;
    }
    // A failed start gives null, whose "success" is not true either, so both cases end in "".
    if (ok("server_start")["success"] != true) return "";
    return "http://127.0.0.1:" + std::to_string(ok("server_status")["port"].get<int>());
}

std::string AppHarness::lan_key() const {
    std::string key = read_file_bytes(pairing_key_path(m_app->paths().data));
    while (!key.empty() && key.back() == '\n') key.pop_back();
    return key;
}

}  // namespace tillora::testing
