// The connection family's synchronous commands: the terminal's own settings file, its name and its
// LAN addresses. They run on the main thread and always act on this terminal.

#include "services/terminal/connection_config.h"
#include "services/terminal/local_addresses.h"
#include "commands/families.h"

namespace tillora {
namespace {

// The fixed port of the LAN server.
constexpr int k_lan_port = 3847;

Answer connection_get_config(CommandContext& context, const Arguments&) {
    return connection_config_to_json(load_connection_config(context.paths.app_data));
}

Answer connection_is_client_mode(CommandContext& context, const Arguments&) {
    return load_connection_config(context.paths.app_data).mode == "client";
}

Answer connection_get_mode(CommandContext& context, const Arguments&) {
    return load_connection_config(context.paths.app_data).mode;
}

Answer connection_get_server_url(CommandContext&, const Arguments&) {
    const std::vector<std::string> ips = get_local_ips();
    return "http://" + (ips.empty() ? std::string("127.0.0.1") : ips.front()) + ":" + std::to_string(k_lan_port);
}

Answer connection_get_local_ips(CommandContext&, const Arguments&) { return get_local_ips(); }

Answer connection_set_terminal_name(CommandContext& context, const Arguments& args) {
    ConnectionConfig config = load_connection_config(context.paths.app_data);
    // Stored as typed: an empty name is the user's choice too.
    config.terminal_name = args.text("name");
    save_connection_config(context.paths.app_data, config);
    return connection_config_to_json(config);
}

}  // namespace

const CommandFamily& connection_family() {
    static const CommandFamily family = {
        {"connection_get_config", {}, connection_get_config, route::local(), RunOn::main_thread},
        {"connection_get_local_ips", {}, connection_get_local_ips, route::local(), RunOn::main_thread},
        {"connection_get_mode", {}, connection_get_mode, route::local(), RunOn::main_thread},
        {"connection_get_server_url", {}, connection_get_server_url, route::local(), RunOn::main_thread},
        {"connection_is_client_mode", {}, connection_is_client_mode, route::local(), RunOn::main_thread},
        {"connection_set_terminal_name", {arg::text("name")}, connection_set_terminal_name, route::local(),
         RunOn::main_thread},
    };
    return family;
}

}  // namespace tillora
