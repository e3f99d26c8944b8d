#pragma once
// The client-mode switch: on a terminal whose connection settings say mode "client" with a server
// URL, a command with a forwarding row is carried out by that LAN server instead of here. The
// settings file is looked at again for every such command (parsed again only when it changed), so
// a mode switch takes effect with the next one. Runs after the command's arguments were checked; a
// forward blocks its thread (one of the dispatcher's forwarding threads) until the server has
// answered. A failed forward never falls back to the local database.

#include <filesystem>
#include <optional>
#include <string>

#include "app/command_table.h"
#include "commands/arguments.h"
#include "services/http/api_client.h"

namespace tillora {

inline constexpr std::string_view k_not_on_client_terminal =
    "This action is not available on a client terminal";

// The route that takes over this command on this terminal now, or nullptr when it runs here: no
// row, not in client mode, or a row the shared switch leaves to its family (report data).
const ForwardRoute* client_route(std::string_view command, const std::filesystem::path& app_data,
                                 std::optional<std::string>& server_url);

// The path with its placeholders and query filled in, or nothing when an optional path argument is
// absent.
std::optional<std::string> forward_path(const ForwardRoute& route, const Arguments& args);

json forward_body(const ForwardRoute& route, const Arguments& args);

// Sends the command to the server and gives the command's answer; refusing rows throw
// k_not_on_client_terminal. Request failures throw the client's CommandError unless the row's
// special answer says otherwise.
json forward_command(const ForwardRoute& route, const Arguments& args, const ApiClient& client);

}  // namespace tillora
