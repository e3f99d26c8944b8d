#include "app/dispatcher.h"

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include <stdexcept>

#include "app/client_forwarding.h"
#include "util/command_error.h"

namespace tillora {

std::string command_not_found_text(std::string_view name) {
    return fmt::format("Command {} not found", name);
}

Dispatcher::Dispatcher(SharedState& state, const AppPaths& paths, boost::asio::thread_pool& workers,
                       const std::vector<CommandHandler>& handlers, PlatformServices& platform)
    : m_state(state), m_paths(paths), m_workers(workers), m_platform(platform) {
    for (const CommandHandler& handler : handlers) {
        const CommandSpec* spec = find_command_spec(handler.name);
        if (!spec) throw std::logic_error(fmt::format("{} is not in the command table", handler.name));
        if (!m_entries.emplace(spec->name, Entry{spec, handler.body}).second) {
            throw std::logic_error(fmt::format("{} is registered twice", handler.name));
        }
    }
}

CommandResult Dispatcher::run(const CommandSpec& spec, CommandBody body, const json& args) {
    try {
        Arguments arguments(spec.name, args);
        for (const ArgSpec& arg : spec.args) arguments.check(arg);
        std::optional<std::string> server_url;
        if (const ForwardRoute* route = client_route(spec.name, m_paths.app_data, server_url)) {
            return {true, write_json(forward_command(*route, arguments, ApiClient(*server_url)))};
        }
        CommandContext context{m_state, m_paths, m_platform};
        return {true, body(context, arguments).text()};
    } catch (const CommandError& error) {
        return {false, error.what()};
    } catch (const std::exception& error) {
        // Library failures (file system, JSON) reach the page as their own text.
        return {false, error.what()};
    }
}

bool Dispatcher::dispatch(std::string_view name, json args, Responder respond) {
    if (name == "app_is_dev") {
        respond({true, "false"});
        return true;
    }
    auto found = m_entries.find(name);
    if (found == m_entries.end()) return false;
    const Entry entry = found->second;
    if (entry.spec->run_on == RunOn::main_thread) {
        respond(run(*entry.spec, entry.body, args));
        return true;
    }
    boost::asio::post(m_workers, [this, entry, args = std::move(args), respond = std::move(respond)] {
        respond(run(*entry.spec, entry.body, args));
    });
    return true;
}

}  // namespace tillora
