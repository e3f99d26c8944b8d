#pragma once
// The scripts the shell injects into its own pages, before any page script runs. User scripts are
// not subject to the pages' content-security policy.

#include <string>

namespace tillora::shell {

// The isolated world that alone can reach the native message handler.
inline constexpr const char* k_bridge_world = "tillora-bridge";
inline constexpr const char* k_bridge_handler = "tillora";

// Isolated world: carries requests from the page to the handler and the answers back, for pages
// of the program's own origin only.
extern const char* const k_bridge_relay_script;

enum class MainWorldScript { invoke, invoke_and_link_opening };

// Main world: window.__tilloraInvoke(name, args), a promise of the command's value that rejects
// with an Error carrying the command's text; with link opening (the main window) also the click
// handlers by which links to http, https, mailto and tel addresses that have the target "_blank"
// or are clicked with Ctrl or Shift open in the default program instead.
std::string main_world_script(MainWorldScript kind);

}  // namespace tillora::shell
