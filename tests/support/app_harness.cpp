#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <future>

#include "services/terminal/connection_config.h"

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
    ConnectionConfig config = default_connection_config();
    config.mode = mode;
    config.server_url = server_url;
    save_connection_config(paths().app_data, config);
}

}  // namespace tillora::testing
