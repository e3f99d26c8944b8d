#pragma once
// What the shell lets its pages do, without GTK: which messages the bridge refuses and with which
// answer, which addresses a view may load and which it hands to the user's default programs.
// The GTK code asks these and carries out the answer.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tillora::shell {

// What a window's pages may do. The signal that carries a message does not say which view sent
// it, so each window has a content manager, and so a bridge, of its own.
enum class BridgeRole {
    main,   // every command, and opening links in the default program
    print,  // get_print_html only
};

// The answer to a message the bridge will not carry.
struct BridgeRefusal {
    std::string text;
};
// Open `url` in the user's default program.
struct OpenRequest {
    std::string url;
};
// Run the command `name` with `args`.
struct InvokeRequest {
    std::string name;
    nlohmann::json args;
};
using BridgeRequest = std::variant<BridgeRefusal, OpenRequest, InvokeRequest>;

// A message is heard only from a view that shows one of the program's own pages, and only once
// set-up has made the program; `view_uri` is empty when the view has no address. Gives the
// refusal otherwise.
std::optional<BridgeRefusal> refuse_sender(std::optional<std::string_view> view_uri,
                                           bool app_ready);

// What one parsed message asks for, within what `role` allows. `message` is the result of a
// non-throwing parse, so it may be a discarded value.
BridgeRequest read_bridge_message(const nlohmann::json& message, BridgeRole role);

// The program's own pages: the only addresses a view loads.
bool is_own_page(std::string_view uri);

// The kinds of address that a link may open outside the program.
bool is_external_address(std::string_view uri);

// What a view does with a request to load an address.
enum class NavigationVerdict {
    load,          // one of the program's own pages, loaded in place
    open_outside,  // refused here, handed to the default program
    refuse,        // refused
};

struct NavigationRequest {
    std::optional<std::string_view> uri;  // empty when the request has no address
    bool new_window = false;              // a request for a new window rather than this view
    bool clicked_by_user = false;         // a link the user clicked
};

// A dropped file arrives as a load of its file: address and is refused like any other address
// outside the program; only a link the user clicked reaches a default program.
NavigationVerdict judge_navigation(const NavigationRequest& request);

}  // namespace tillora::shell
