// The server family: starting, stopping and reporting this terminal's LAN server. The three hold
// the server switch's mutex for their whole work, so a status asked during a start waits for the
// start's answer. The running state is the server's own: a server whose listening socket failed
// reads as stopped.

#include <fmt/format.h>

#include "commands/families.h"
#include "services/lan_server/pairing_key.h"
#include "services/terminal/connection_config.h"
#include "util/private_files.h"

namespace tillora {
namespace {

json server_urls(CommandContext& context, std::uint16_t port) {
    json urls = json::array();
    for (const std::string& ip : context.platform.local_ips())
        urls.push_back(fmt::format("http://{}:{}", ip, port));
    return urls;
}

bool is_running(const LanServerState& state) TILLORA_REQUIRES(state.mutex) { return state.server && state.server->serving(); }

// The name peers see: the one the state names, else the computer's name, or a fixed one when the
// system gives none.
std::string served_name(const LanServerState& state) TILLORA_REQUIRES(state.mutex) {
    if (!state.served_name.empty()) return state.served_name;
    const std::string name = get_computer_name();
    return name == "Unknown" ? "Tillora Server" : name;
}

Answer server_start(CommandContext& context, const Arguments&) {
    LanServerState& state = context.state.server_state;
    MutexLock lock(state.mutex);
    if (is_running(state)) {
        return json{{"message", "Server already running"},
                    {"success", true},
                    {"urls", server_urls(context, state.port)}};
    }
    make_private_folder(context.paths.product_images);
    std::string key = load_or_create_pairing_key(pairing_key_path(context.paths.data));
    // A server that ended by itself is replaced; stopping it again only releases it.
    state.server.reset();
    state.server =
        LanServer::start({state.bind_address, state.port, key,
                          LanRouterState{served_name(state), context.paths.product_images,
                                         context.state.pool, &context.state.pin_throttle}});
    state.port = state.server->port();
    if (state.on_started) state.on_started(key);
    return json{{"success", true}, {"urls", server_urls(context, state.port)}};
}

Answer server_stop(CommandContext& context, const Arguments&) {
    LanServerState& state = context.state.server_state;
    MutexLock lock(state.mutex);
    const bool was_running = is_running(state);
    if (state.server) state.server->stop();
    state.server.reset();
    if (!was_running) return json{{"message", "Server not running"}, {"success", true}};
    return json{{"success", true}};
}

Answer server_status(CommandContext& context, const Arguments&) {
    LanServerState& state = context.state.server_state;
    MutexLock lock(state.mutex);
    const bool running = is_running(state);
    return json{{"port", state.port},
                {"running", running},
                {"serverName", get_computer_name()},
                {"urls", running ? server_urls(context, state.port) : json::array()}};
}

// For the settings page, the one place that shows the key, so that it can be given to the
// client terminals.
Answer server_get_pairing_key(CommandContext& context, const Arguments&) {
    return load_or_create_pairing_key(pairing_key_path(context.paths.data));
}

}  // namespace

const CommandFamily& server_family() {
    static const CommandFamily family = {
        {"server_get_pairing_key", {}, server_get_pairing_key, route::local()},
        {"server_start", {}, server_start, route::local()},
        {"server_status", {}, server_status, route::local()},
        {"server_stop", {}, server_stop, route::local()},
    };
    return family;
}

}  // namespace tillora
