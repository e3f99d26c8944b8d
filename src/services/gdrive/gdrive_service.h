#pragma once
// The Google Drive state: where the credential files lie, the OAuth client from the user's
// client file and the signed-in account's token. One instance per process; every caller except
// set-up holds `mutex` while it reads or changes the fields.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "util/thread_annotations.h"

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

struct GdriveService {
    std::mutex mutex;
    std::filesystem::path credentials_dir TILLORA_GUARDED_BY(mutex);  // need not exist
    std::optional<OAuthClient> oauth_client TILLORA_GUARDED_BY(mutex);
    std::optional<OAuthToken> token TILLORA_GUARDED_BY(mutex);
};

// Reads client_secrets.json and then token.json into the service, replacing a field only when its
// file yields a complete new value. Never fails and creates no folder.
void load_gdrive_service(GdriveService& service);

// The token reader for token.json and the token endpoint's answers; throws CommandError with the
// reader's text when the value does not fit "struct OAuthToken".
OAuthToken oauth_token_from_json(std::string_view text);

}  // namespace tillora
