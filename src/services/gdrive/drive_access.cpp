/*
 * Hands out a Drive access token, refreshing it first when it is about to expire. The shared state
 * is copied under the mutex, the refresh runs unlocked, and its outcome is stored only if the
 * service still holds the token that was copied.
 */
#include "services/gdrive/drive_access.h"

#include <chrono>

#include "services/gdrive/google_oauth.h"
#include "util/command_error.h"

namespace tillora {
namespace {

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A sign-in or disconnect that came in while the request ran has the last word.
bool still_holds(const GdriveService& service, const OAuthToken& token)
    TILLORA_REQUIRES(service.mutex) {
    return service.token && service.token->access_token == token.access_token;
}

}  // namespace

std::string drive_access_token(GdriveService& service) {
    std::optional<OAuthToken> token;
    std::optional<OAuthClient> client;
    {
        MutexLock lock(service.mutex);
        token = service.token;
        client = service.oauth_client;
    }
    if (!token) throw CommandError("Not connected to Google Drive");
    if (!client) throw CommandError("Client secrets not configured");
    // Refreshes a minute early: with an expiry of 1000 the token serves up to 939 and is renewed
    // from 940. One without an expiry is used as it is.
    if (!token->expiry_date || now_seconds() < *token->expiry_date - 60) return token->access_token;
    if (!token->refresh_token) throw CommandError("Token expired and no refresh token available");
    OAuthToken fresh;
    try {
        fresh = refresh_access_token(service.endpoints, *client, *token);
    } catch (const GrantRevoked&) {
        MutexLock lock(service.mutex);
        // Clears only the token that was refused, not one from a newer sign-in.
        if (still_holds(service, *token)) clear_token(service);
        throw;
    }
    MutexLock lock(service.mutex);
    if (still_holds(service, *token)) {
        save_token(service, fresh);
        service.token = fresh;
    }
    return fresh.access_token;
}

}  // namespace tillora
