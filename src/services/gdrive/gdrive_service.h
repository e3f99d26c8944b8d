#pragma once
// The Google Drive state: where the credential files lie, the OAuth client from the user's
// client file and the signed-in account's token. One instance per process; every caller holds
// `mutex` while it reads or changes the fields.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/gdrive/google_endpoints.h"
#include "util/mutex.h"

namespace tillora {

struct OAuthClient {
    std::string client_id;
    std::string client_secret;
};

struct OAuthToken {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::string> token_type;
    std::optional<std::int64_t> expires_in;
    std::optional<std::string> scope;
    std::optional<std::int64_t> expiry_date;
};

// The `state` and PKCE verifier of the consent address handed out last: the sign-in code that
// comes back is exchanged with this verifier only.
struct SignInSecret {
    std::string state;
    std::string verifier;
};

struct GdriveService {
    // Set at set-up and never changed, so read without the lock.
    GoogleEndpoints endpoints;

    Mutex mutex;
    std::filesystem::path credentials_dir TILLORA_GUARDED_BY(mutex);  // need not exist
    std::optional<OAuthClient> oauth_client TILLORA_GUARDED_BY(mutex);
    std::optional<OAuthToken> token TILLORA_GUARDED_BY(mutex);
    std::optional<SignInSecret> last_consent TILLORA_GUARDED_BY(mutex);
};

// Reads client_secrets.json and then token.json into the service, replacing a field only when its
// file yields a complete new value. Never fails and creates no folder.
void load_gdrive_service(GdriveService& service) TILLORA_REQUIRES(service.mutex);

// Writes the token to token.json (fields in order, absent ones left out), creating the private
// credentials folder first; the held token is not changed. Throws CommandError with the file
// system's text.
void save_token(GdriveService& service, const OAuthToken& token) TILLORA_REQUIRES(service.mutex);

// Removes token.json (a failure is ignored) and forgets the held token.
void clear_token(GdriveService& service) TILLORA_REQUIRES(service.mutex);

// Replaces one credential file whole: the folder is made 0700 and the file 0600 before any byte of
// a secret reaches the disk. Throws CommandError with the file system's text.
void write_credential_file(const std::filesystem::path& credentials_dir, std::string_view name,
                           std::string_view bytes);

// The token as token.json holds it.
std::string token_file_text(const OAuthToken& token);

// The token reader for token.json and the token endpoint's answers; throws CommandError with the
// reader's text when the value does not fit "struct OAuthToken".
OAuthToken oauth_token_from_json(std::string_view text);

}  // namespace tillora
