/*
 * Takes a command from its name to its answer. The constructor binds each handler to its table
 * entry; dispatch then looks the name up and either runs the command at once or posts run_task to
 * the workers. Both ways check the arguments first, then run the body here or forward the command
 * to the server. On the posted way, a forward moves on to a second pool, so the responder may be
 * called from a thread of either pool.
 */
#include "app/dispatcher.h"

#include <fmt/format.h>

#include <boost/asio/post.hpp>
#include <stdexcept>

#include "app/client_forwarding.h"
#include "services/pins/pin_user_rules.h"
#include "services/terminal/connection_config.h"
#include "services/terminal/paired_client.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Forwards wait on the network; they have threads of their own so that no number of slow
// servers can hold the workers that local commands need.
constexpr int k_forward_threads = 16;

// Turns anything derived from std::exception into a failed result, so a throwing step still leaves
// the caller with an answer to pass on.
template <class Step>
CommandResult answer_of(Step step) {
    try {
        return step();
    } catch (const std::exception& error) {
        // CommandError carries the command's text; library failures (file system, JSON) reach the
        // page as their own text.
        return {false, error.what()};
    }
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
    return fmt::format("Command {} not found", name);
}

Dispatcher::Dispatcher(SharedState& state, const AppPaths& paths, boost::asio::thread_pool& workers,
                       const std::vector<CommandHandler>& handlers, PlatformServices& platform)
    : m_state(state),
      m_paths(paths),
      m_workers(workers),
      m_forwards(k_forward_threads),
      m_platform(platform) {
    // The map is filled only here, which lets dispatch read it without a lock.
    for (const CommandHandler& handler : handlers) {
        const CommandSpec* spec = find_command_spec(handler.name);
        if (!spec)
            throw std::logic_error(fmt::format("{} is not in the command table", handler.name));
        // The key is the table's own name, not the handler's, because the map holds only a view of
        // it.
        if (!m_entries.emplace(spec->name, Entry{spec, handler.body}).second) {
            throw std::logic_error(fmt::format("{} is registered twice", handler.name));
        }
    }
}

// Queued forwards hold `this`, so they must end before the members go. Tasks on m_workers hold it
// too but are not awaited here; the owner of that pool has to finish them first.
Dispatcher::~Dispatcher() { m_forwards.join(); }

// Checking comes before routing, so bad arguments are refused alike whether the command is
// forwarded or not. Callers dereference server_url whenever a route is returned.
const ForwardRoute* Dispatcher::checked_route(const CommandSpec& spec, const Arguments& arguments,
                                              std::optional<std::string>& server_url) const {
    for (const ArgSpec& arg : spec.args) arguments.check(arg);
    return client_route(spec.name, m_paths.app_data, server_url);
}

CommandResult Dispatcher::run_here(CommandBody body, const Arguments& arguments) {
    CommandContext context{m_state, m_paths, m_platform};
    return {true, body(context, arguments).text()};
}

CommandResult Dispatcher::forward(const ForwardRoute& route, const Arguments& arguments,
                                  const std::string& server_url) {
    if (route.held_by_pin_lock) {
        if (auto refused = m_state.pin_throttle.refusal(*m_state.pool)) {
            // A refusal is an ok answer carrying JSON, not an error text, and no request is sent.
            return {true, write_json(pin_lock_refusal(*refused))};
        }
    }
    const ApiClient client = paired_client(server_url, m_paths.app_data);
    return {true, write_json(forward_command(route, arguments, client))};
}

// Everything happens on the calling thread, including the wait for the server when the command is
// forwarded.
CommandResult Dispatcher::run(const CommandSpec& spec, CommandBody body, const json& args,
                              const std::vector<std::string>& repeated_keys) {
    return answer_of([&]() -> CommandResult {
        Arguments arguments(spec.name, args, &repeated_keys);
        std::optional<std::string> server_url;
        if (const ForwardRoute* route = checked_route(spec, arguments, server_url)) {
            return forward(*route, arguments, *server_url);
        }
        return run_here(body, arguments);
    });
}

void Dispatcher::run_task(Entry entry, json args, std::vector<std::string> repeated_keys,
                          Responder respond) {
    std::optional<std::string> server_url;
    const ForwardRoute* route = nullptr;
    // An exception in the checks leaves `route` null, so its error text is answered below. The
    // empty result returned for a route is never sent.
    CommandResult result = answer_of([&]() -> CommandResult {
        Arguments arguments(entry.spec->name, args, &repeated_keys);
        route = checked_route(*entry.spec, arguments, server_url);
        if (route) return {};
        return run_here(entry.body, arguments);
    });
    if (!route) return respond(std::move(result));
    boost::asio::post(m_forwards,
                      [this, route, server_url = std::move(*server_url), args = std::move(args),
                       respond = std::move(respond), name = entry.spec->name] {
                          // The arguments are rebuilt without the repeated keys, since the checks
                          // that take them have already passed on the worker.
                          respond(answer_of([&]() -> CommandResult {
                              return forward(*route, Arguments(name, args), server_url);
                          }));
                      });
}

bool Dispatcher::dispatch(std::string_view name, json args, Responder respond,
                          std::vector<std::string> repeated_keys) {
    auto found = m_entries.find(name);
    // The responder is not called in this case; the caller has to answer.
    if (found == m_entries.end()) return false;
    const Entry entry = found->second;
    // Here the responder has already been called when dispatch returns.
    if (entry.spec->run_on == RunOn::main_thread) {
        respond(run(*entry.spec, entry.body, args, repeated_keys));
        return true;
    }
    boost::asio::post(
        m_workers, [this, entry, args = std::move(args), repeated_keys = std::move(repeated_keys),
                    respond = std::move(respond)]() mutable {
            run_task(entry, std::move(args), std::move(repeated_keys), std::move(respond));
        });
    return true;
}

}  // namespace tillora
