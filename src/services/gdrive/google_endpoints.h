#pragma once
// Where the Google requests go and how long they may take. Google's own hosts unless
// TILLORA_GOOGLE_ENDPOINTS names a loopback origin ("http://127.0.0.1:PORT"), which then stands
// in for the scheme, host and port of every Google address; the paths stay, and the Drive scope,
// an identifier rather than an address, is never replaced. Any other value is ignored, so the
// variable can never send a token to a machine elsewhere.

#include <chrono>
#include <string>
#include <string_view>

namespace tillora {

struct GoogleEndpoints {
    std::string accounts = "https://accounts.google.com";  // the consent page
    std::string oauth = "https://oauth2.googleapis.com";   // token and revoke
    std::string api = "https://www.googleapis.com";        // Drive
    // Every request gives up when it cannot connect within the first, or when no byte moves for
    // the second, so no Drive command waits for ever on a silent network.
    std::chrono::seconds connect_timeout{10};
    std::chrono::seconds stall_timeout{60};
};

constexpr std::string_view k_google_endpoints_variable = "TILLORA_GOOGLE_ENDPOINTS";

// Google's endpoints, or all of them at `override_origin` when it is an http or https origin on a
// loopback host (127.0.0.0/8, [::1] or localhost), with an optional port and no path.
GoogleEndpoints google_endpoints_from(const char* override_origin);

}  // namespace tillora
