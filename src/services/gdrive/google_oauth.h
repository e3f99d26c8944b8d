#pragma once
// The OAuth 2.0 side of the Drive connection: the consent address with its `state` and PKCE
// challenge, the code exchange, the token refresh and the revoke. Each call is one request to
// Google's token or revoke endpoint; none takes the Drive lock, the callers hold copies.

#include <string>

#include "services/gdrive/gdrive_service.h"
#include "util/command_error.h"

namespace tillora {

// The loopback address Google sends the browser back to; the listener answers it on 127.0.0.1.
constexpr int k_sign_in_port = 8234;
constexpr std::string_view k_redirect_uri = "http://localhost:8234/oauth2callback";
// The Drive per-file scope: an identifier, never replaced by a test origin.
constexpr std::string_view k_drive_scope = "https://www.googleapis.com/auth/drive.file";

// A fresh random `state` and PKCE verifier (43 URL-safe characters each).
SignInSecret new_sign_in_secret();

// The consent page's address for the client, carrying the state and the verifier's S256
// challenge. It holds no secret: the verifier stays here until the exchange.
std::string consent_url(const GoogleEndpoints& endpoints, const std::string& client_id,
                        const SignInSecret& secret);

// The code exchanged for a token with the verifier of the consent address that produced it; the
// token's expiry_date is set from expires_in. An empty verifier is not sent (a code from a consent
// address this program did not make). Throws CommandError with the user's texts.
OAuthToken exchange_auth_code(const GoogleEndpoints& endpoints, const OAuthClient& client,
                              const std::string& code, const std::string& verifier);

// Google's answer that the grant behind a refresh token is gone (revoked, expired): the stored
// token can never work again. The text is the refresh failure's own.
class GrantRevoked : public CommandError {
  public:
    using CommandError::CommandError;
};

// A new access token for the refresh token; the stored refresh token is kept when the answer has
// none. Throws GrantRevoked on invalid_grant, CommandError otherwise.
OAuthToken refresh_access_token(const GoogleEndpoints& endpoints, const OAuthClient& client,
                                const OAuthToken& token);

// Asks Google to revoke the token, sent in the form body; the outcome is ignored.
void revoke_token(const GoogleEndpoints& endpoints, const std::string& access_token);

}  // namespace tillora
