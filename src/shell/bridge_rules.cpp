/*
 * Decides what a page may ask for and load, and answers with plain values for the caller to carry
 * out; no state is kept. A sender is judged by its view's address, a parsed message by its kind,
 * its fields and the window's role. Navigation is judged with the same two address tests.
 */
#include "shell/bridge_rules.h"

#include <fmt/format.h>

#include "shell/page_origin.h"

namespace tillora::shell {
namespace {

using nlohmann::json;

constexpr std::string_view k_not_allowed = "Not allowed";
constexpr std::string_view k_malformed = "Malformed bridge message";

// A key that holds a number or null counts as missing, so the string reads below cannot throw a
// type error.
bool has_string(const json& message, const char* key) {
    const auto found = message.find(key);
    return found != message.end() && found->is_string();
}

}  // namespace

bool is_own_page(std::string_view uri) { return uri.starts_with(k_page_prefix); }

bool is_external_address(std::string_view uri) {
    for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
        if (uri.starts_with(scheme)) return true;
    }
    return false;
}

std::optional<BridgeRefusal> refuse_sender(std::optional<std::string_view> view_uri,
                                           bool app_ready) {
    if (!view_uri || !is_own_page(*view_uri) || !app_ready)
        return BridgeRefusal{std::string(k_not_allowed)};
    return std::nullopt;
}

BridgeRequest read_bridge_message(const json& message, BridgeRole role) {
    if (!message.is_object() || !has_string(message, "kind"))
        return BridgeRefusal{std::string(k_malformed)};
    const std::string& kind = message["kind"].get_ref<const std::string&>();
    // In a print window "open" falls through to the invoke test and is answered as malformed.
    if (kind == "open" && role == BridgeRole::main) {
        // A missing url becomes an empty string, which matches no scheme and is refused.
        const std::string url = has_string(message, "url") ? message["url"].get<std::string>() : "";
        if (!is_external_address(url)) return BridgeRefusal{std::string(k_not_allowed)};
        return OpenRequest{url};
    }
    if (kind != "invoke" || !has_string(message, "name"))
        return BridgeRefusal{std::string(k_malformed)};
    std::string name = message["name"];
    if (role == BridgeRole::print && name != "get_print_html") {
        return BridgeRefusal{fmt::format("Command {} not allowed", name)};
    }
    return InvokeRequest{std::move(name), message.value("args", json::object())};
}

NavigationVerdict judge_navigation(const NavigationRequest& request) {
    // A request for a new window skips this test, so it can only open outside or be refused.
    if (!request.new_window && request.uri && is_own_page(*request.uri))
        return NavigationVerdict::load;
    if (request.clicked_by_user && request.uri && is_external_address(*request.uri)) {
        return NavigationVerdict::open_outside;
    }
    return NavigationVerdict::refuse;
}

}  // namespace tillora::shell
