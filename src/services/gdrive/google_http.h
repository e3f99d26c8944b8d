#pragma once
// One request to a Google endpoint over libcurl, blocking the calling thread. Every request has
// the connect and stall limits of the endpoints; no redirect is followed and no proxy consulted.
// Error texts never carry the address, a header or the body sent: they may hold a token.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/http/curl_easy.h"
#include "services/gdrive/google_endpoints.h"

namespace tillora {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct GoogleRequest {
    HttpMethod method = HttpMethod::get;
    std::string url;  // address with its query, already encoded
    std::optional<std::string> bearer;
    std::optional<std::string> content_type;
    std::optional<std::string> body;
};

struct GoogleAnswer {
    long status = 0;
    std::string body;
    bool ok() const { return status >= 200 && status <= 299; }
};

// The answer of any status. A request that gets no complete answer throws CommandError with
// libcurl's description ("Timeout was reached").
GoogleAnswer send_google_request(const GoogleRequest& request, const GoogleEndpoints& limits);

// "k1=v1&k2=v2" with every key and value percent-encoded, for a query or a form body.
std::string encode_form(const FormFields& fields);

}  // namespace tillora
