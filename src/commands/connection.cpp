// The connection family: the terminal's own settings file, its name, its LAN addresses, testing a
// server, the quick search for servers and the mode switch. They always act on this terminal. The
// quick ones run on the main thread; those that wait for the network run on the workers.

#include "commands/families.h"
#include "services/terminal/connection_config.h"
#include "services/terminal/local_addresses.h"
#include "services/terminal/server_discovery.h"
#include "services/terminal/server_health.h"
#include "util/command_error.h"
#include "util/trim.h"

namespace tillora {
namespace {

constexpr std::chrono::milliseconds k_test_timeout{5000};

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
    return "http://" + (ips.empty() ? std::string("127.0.0.1") : ips.front()) + ":" +
           std::to_string(k_lan_server_port);
}

Answer connection_get_local_ips(CommandContext&, const Arguments&) { return get_local_ips(); }

Answer connection_set_terminal_name(CommandContext& context, const Arguments& args) {
    ConnectionConfig config = load_connection_config(context.paths.app_data);
    // Stored as typed: an empty name is the user's choice too.
    config.terminal_name = args.text("name");
    save_connection_config(context.paths.app_data, config);
    return connection_config_to_json(config);
}

Answer connection_test_server(CommandContext&, const Arguments& args) {
    return check_server_health(args.text("serverUrl"), k_test_timeout);
}

Answer connection_quick_scan(CommandContext& context, const Arguments&) {
    return quick_scan(load_connection_config(context.paths.app_data), context.platform.local_ips(),
                      context.platform.lan_scan_port());
}

Answer connection_discover_servers(CommandContext& context, const Arguments&) {
    return discover_servers(context.platform.local_ips(), context.platform.lan_scan_port());
}

// A pairing key is stored only after the server has accepted it.
void prove_pairing_key(const std::optional<std::string>& server_url, const std::string& key) {
    const PairingCheck check = server_url ? check_pairing_key(*server_url, key, k_test_timeout)
                                          : PairingCheck::unreachable;
    if (check == PairingCheck::refused) throw CommandError("Pairing key refused by the server");
    if (check != PairingCheck::accepted) throw CommandError("Could not connect to server");
}

// A client URL is stored only after a server of this system has answered at it, and a pairing
// key only after that server has accepted it; a refused switch leaves the file as it was. Any
// other mode forgets the server URL and the pairing key.
Answer connection_set_mode(CommandContext& context, const Arguments& args) {
    ConnectionConfig config = load_connection_config(context.paths.app_data);
    config.mode = args.text("mode");
    const std::optional<std::string> server_url = args.opt_text("serverUrl");
    std::optional<std::string> pairing_key = args.opt_text("pairingKey");
    // A pasted key often carries a space or a line break at an end.
    if (pairing_key) pairing_key = std::string(trim_unicode_space(*pairing_key));
    if (config.mode == "client") {
        if (server_url) {
            if (check_server_health(*server_url, k_test_timeout)["success"] != true) {
                throw CommandError("Could not connect to server");
            }
            config.server_url = server_url;
            config.last_connected_server = server_url;
        }
        if (pairing_key) {
            prove_pairing_key(config.server_url, *pairing_key);
            config.lan_key = pairing_key;
        }
    } else {
        // Out of client mode the server's key has no use, and a secret is kept no longer than
        // it is needed.
        config.server_url.reset();
        config.lan_key.reset();
    }
    save_connection_config(context.paths.app_data, config);
    return json{{"success", true}, {"config", connection_config_to_json(config)}};
}

}  // namespace

const CommandFamily& connection_family() {
    static const CommandFamily family = {
        {"connection_get_config", {}, connection_get_config, route::local(), RunOn::main_thread},
        {"connection_get_local_ips",
         {},
         connection_get_local_ips,
         route::local(),
         RunOn::main_thread},
        {"connection_get_mode", {}, connection_get_mode, route::local(), RunOn::main_thread},
        {"connection_get_server_url",
         {},
         connection_get_server_url,
         route::local(),
         RunOn::main_thread},
        {"connection_is_client_mode",
         {},
         connection_is_client_mode,
         route::local(),
         RunOn::main_thread},
        {"connection_quick_scan", {}, connection_quick_scan, route::local()},
        {"connection_discover_servers", {}, connection_discover_servers, route::local()},
        {"connection_set_mode",
         {arg::text("mode"), arg::opt_text("serverUrl"), arg::opt_text("pairingKey")},
         connection_set_mode,
         route::local()},
        {"connection_test_server",
         {arg::text("serverUrl")},
         connection_test_server,
         route::local()},
        {"connection_set_terminal_name",
         {arg::text("name")},
         connection_set_terminal_name,
         route::local(),
         RunOn::main_thread},
    };
    return family;
}

}  // namespace tillora
