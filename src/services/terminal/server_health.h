#pragma once
// Whether a LAN server of this system answers at a base URL. Every outcome is an answer object;
// nothing here throws for an unreachable or foreign server. Any thread may call these; each probe
// makes and drops its own HTTP client.

#include <chrono>
#include <string_view>

#include "util/json_writer.h"

namespace tillora {

// One GET of `path` under `base_url` (trailing slashes removed), judged by the JSON body alone,
// whatever the HTTP status: {success true, serverName, version} when the body is an object whose
// `status` is exactly "ok", else {success false, error}.
json probe_server(std::string_view base_url, std::string_view path,
                  std::chrono::milliseconds timeout);

// "/api/health" first, then "/health"; the first success, or {success false, error, details}
// with both probes' error texts.
json check_server_health(std::string_view base_url, std::chrono::milliseconds timeout);

enum class PairingCheck { accepted, refused, unreachable };

// One request that needs the pairing key (the server information): accepted when it answers,
// refused when the server asks for the key again, unreachable otherwise. The key is sent and never
// shown.
PairingCheck check_pairing_key(std::string_view base_url, const std::string& key,
                               std::chrono::milliseconds timeout);

}  // namespace tillora
