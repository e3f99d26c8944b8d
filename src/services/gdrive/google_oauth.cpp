/*
 * Carries the Google sign-in from the consent address to a usable token, and later renews or
 * revokes that token. A sign-in starts with a fresh state and verifier; the consent address shows
 * only the verifier's hash, and the code that comes back is exchanged together with the verifier
 * itself. Exchange and refresh both read the answer with the token.json reader and then work out
 * the expiry time. Nothing is stored here: callers keep the secret and the tokens.
 */
#include "services/gdrive/google_oauth.h"

#include <fmt/format.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <chrono>

#include "services/gdrive/google_http.h"
#include "util/base64_encode.h"
#include "util/command_error.h"
#include "util/percent_encode.h"

namespace tillora {
namespace {

// Base64 with the URL-safe alphabet and no padding (RFC 7636's BASE64URL).
std::string base64url(std::string_view bytes) {
    // Both callers pass 32 bytes, which give 44 characters with one "=" at the end, so 43 remain.
    std::string text = encode_base64(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return text;
}

// 256 random bits as 43 characters, which is also the shortest verifier PKCE allows; fewer bytes
// would make it invalid.
std::string random_text() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw CommandError("No random source for the sign-in");
    }
    return base64url(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The hash covers the verifier's characters as they are sent, not the random bytes behind them,
// because the server hashes the text it receives.
std::string s256_challenge(const std::string& verifier) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
    return base64url(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Turns a lifetime into a point in time in Unix seconds: at 1700000000 an expires_in of 3600 gives
// 1700003600. Without a lifetime, expiry_date stays as the answer had it.
void set_expiry(OAuthToken& token) {
    if (token.expires_in) token.expiry_date = now_seconds() + *token.expires_in;
}

GoogleAnswer post_form(const GoogleEndpoints& endpoints, std::string_view path,
                       const FormFields& fields) {
    GoogleRequest request;
    request.method = HttpMethod::post;
    request.url = endpoints.oauth + std::string(path);
    request.content_type = "application/x-www-form-urlencoded";
    request.body = encode_form(fields);
    return send_google_request(request, endpoints);
}

// A token answer that does not read says so without quoting the answer, which may hold a token.
OAuthToken read_token_answer(const std::string& body) {
    try {
        return oauth_token_from_json(body);
    } catch (const CommandError& error) {
        throw CommandError(fmt::format("error decoding response body: {}", error.what()));
    }
}

}  // namespace

// Two separate draws, so the state, which is visible in the address, tells nothing about the
// verifier.
SignInSecret new_sign_in_secret() { return SignInSecret{random_text(), random_text()}; }

// Offline access asks for a refresh token, and prompt=consent makes Google issue one again even
// when the user has agreed before.
std::string consent_url(const GoogleEndpoints& endpoints, const std::string& client_id,
                        const SignInSecret& secret) {
    return endpoints.accounts + "/o/oauth2/v2/auth?" +
           encode_form({{"client_id", client_id},
                        {"redirect_uri", std::string(k_redirect_uri)},
                        {"response_type", "code"},
                        {"scope", std::string(k_drive_scope)},
                        {"access_type", "offline"},
                        {"prompt", "consent"},
                        {"state", secret.state},
                        {"code_challenge", s256_challenge(secret.verifier)},
                        {"code_challenge_method", "S256"}});
}

OAuthToken exchange_auth_code(const GoogleEndpoints& endpoints, const OAuthClient& client,
                              const std::string& code, const std::string& verifier) {
    // The redirect address must equal the one in the consent address, or Google refuses the code.
    FormFields fields = {{"code", code},
                         {"client_id", client.client_id},
                         {"client_secret", client.client_secret},
                         {"redirect_uri", std::string(k_redirect_uri)},
                         {"grant_type", "authorization_code"}};
    // An empty verifier is left out altogether instead of being sent as an empty field.
    if (!verifier.empty()) fields.emplace_back("code_verifier", verifier);
    GoogleAnswer answer;
    try {
        answer = post_form(endpoints, "/token", fields);
    } catch (const CommandError& error) {
        throw CommandError(fmt::format("Token exchange request failed: {}", error.what()));
    }
    if (answer.ok()) {
        OAuthToken token = read_token_answer(answer.body);
        set_expiry(token);
        return token;
    }
    // The error body is searched as plain text, so a known code is recognised even when the body
    // is not valid JSON. The first match decides the message; an unknown error is passed on whole.
    const std::string& body = answer.body;
    if (body.find("invalid_grant") != std::string::npos) {
        throw CommandError("Authorization code is invalid or expired. Please get a new code.");
    }
    if (body.find("redirect_uri_mismatch") != std::string::npos) {
        throw CommandError(
            "Redirect URI mismatch. Ensure OAuth client is configured as a Desktop app.");
    }
    if (body.find("invalid_client") != std::string::npos) {
        throw CommandError("Invalid client credentials. Check your client_secrets.json.");
    }
    throw CommandError(fmt::format("Token exchange failed: {}", body));
}

OAuthToken refresh_access_token(const GoogleEndpoints& endpoints, const OAuthClient& client,
                                const OAuthToken& token) {
    GoogleAnswer answer;
    try {
        answer = post_form(endpoints, "/token",
                           {{"client_id", client.client_id},
                            {"client_secret", client.client_secret},
                            {"refresh_token", token.refresh_token.value_or("")},
                            {"grant_type", "refresh_token"}});
    } catch (const CommandError& error) {
        throw CommandError(fmt::format("Token refresh failed: {}", error.what()));
    }
    if (!answer.ok()) {
        const std::string text = fmt::format("Token refresh failed: {}", answer.body);
        // A type of its own lets the caller tell a grant that is gone, where only a new sign-in
        // helps, from a failure that may pass.
        if (answer.body.find("invalid_grant") != std::string::npos) throw GrantRevoked(text);
        throw CommandError(text);
    }
    OAuthToken fresh = read_token_answer(answer.body);
    // Google usually leaves the refresh token out of a refresh answer. Without carrying the old
    // one over, the next expiry would force a new sign-in.
    if (!fresh.refresh_token) fresh.refresh_token = token.refresh_token;
    set_expiry(fresh);
    return fresh;
}

// The answer's status is ignored along with a failed request, so a token Google already considers
// invalid does not stop a sign-out. The call can still block up to the endpoints' time limits.
void revoke_token(const GoogleEndpoints& endpoints, const std::string& access_token) {
    try {
        post_form(endpoints, "/revoke", {{"token", access_token}});
    } catch (const CommandError&) {
        // Forgetting the token does not depend on Google hearing of it.
    }
}

}  // namespace tillora
