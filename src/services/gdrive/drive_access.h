#pragma once
// The access token an upload uses: the held one, or a fresh one from the refresh token when the
// held one runs out within a minute. The Drive lock is taken only to read the state and to store
// the result, never across the request, so gdrive_is_connected answers at once meanwhile.

#include <string>

#include "services/gdrive/gdrive_service.h"

namespace tillora {

// Throws CommandError "Not connected to Google Drive", "Client secrets not configured",
// "Token expired and no refresh token available" or a refresh failure. When Google answers that
// the grant is gone, the token and token.json are cleared (the client stays) and GrantRevoked is
// thrown; the caller clears the settings flag.
std::string drive_access_token(GdriveService& service);

}  // namespace tillora
