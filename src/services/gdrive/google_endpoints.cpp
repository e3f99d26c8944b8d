/*
 * Picks the hosts for Google requests: the defaults, or one loopback origin put in place of all
 * three. The override is parsed strictly, and text that fails a check leaves the defaults
 * untouched.
 */
#include "services/gdrive/google_endpoints.h"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace tillora {
namespace {

bool is_loopback_host(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    const std::string text(host);
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

bool is_port(std::string_view digits) {
    return !digits.empty() && digits.size() <= 5 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The origin without a trailing "/", or nothing when the text is not a loopback origin.
std::optional<std::string> loopback_origin(std::string_view text) {
    std::string_view rest;
    if (text.substr(0, 7) == "http://")
        rest = text.substr(7);
    else if (text.substr(0, 8) == "https://")
        rest = text.substr(8);
    else
        return std::nullopt;
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view host = rest;
    const size_t colon = rest.rfind(':');
    // A colon with "]" after it lies inside an IPv6 address: "[::1]" has no port, "[::1]:8080" has
    // one.
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
        if (!is_port(rest.substr(colon + 1))) return std::nullopt;
        host = rest.substr(0, colon);
    }
    if (!is_loopback_host(host)) return std::nullopt;
    // Request paths start with "/", so a trailing one is dropped here.
    return std::string(text.substr(0, text.size() - (text.back() == '/' ? 1 : 0)));
}

}  // namespace

GoogleEndpoints google_endpoints_from(const char* override_origin) {
    GoogleEndpoints endpoints;
    if (!override_origin) return endpoints;
    if (const auto origin = loopback_origin(override_origin)) {
        endpoints.accounts = *origin;
        endpoints.oauth = *origin;
        endpoints.api = *origin;
    }
    return endpoints;
}

}  // namespace tillora
