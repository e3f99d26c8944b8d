/*
 * Asks a peer over HTTP whether it is a LAN server and whether it accepts a pairing key. The
 * peer's answer is treated as untrusted: its size is capped, it goes through the strict reader,
 * and its name is shortened before being passed on. Health checks report failure as an object with
 * an error text, and the outer check merges the errors of its two probes into one answer.
 */
#include "services/terminal/server_health.h"

#include <fmt/format.h>

#include "services/http/api_client.h"
#include "util/untrusted_json.h"
#include "util/utf8.h"

namespace tillora {
namespace {

// A health answer is a few hundred bytes; nothing larger is read from a peer.
constexpr size_t k_max_answer_bytes = 64 * 1024;
constexpr size_t k_max_name_characters = 100;

// A peer's name text cut to its first k_max_name_characters characters; other values as given.
json shown_name(json name) {
    if (!name.is_string()) return name;
    const std::string& text = name.get_ref<const std::string&>();
    size_t end = 0;
    for (size_t count = 0; end < text.size() && count < k_max_name_characters; ++count) {
        // A length of 0 counts one byte as a character, so the loop always advances; otherwise
        // whole sequences are taken and the cut does not split one.
        const size_t length = utf8_sequence_length(text, end);
        end += length == 0 ? 1 : length;
    }
    return text.substr(0, end);
}

json probe_failure(std::string error) {
    return json{{"success", false}, {"error", std::move(error)}};
}

// Looks the key up without adding it; an absent "status" becomes null, which differs from "ok".
json member_or_null(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? json(nullptr) : *found;
}

}  // namespace

json probe_server(std::string_view base_url, std::string_view path,
                  std::chrono::milliseconds timeout) {
    // Health probes carry no pairing key, so they also work before pairing.
    const ApiClient client(base_url, ApiClientOptions{timeout, std::nullopt, k_max_answer_bytes});
    std::string transport_error;
    const std::optional<std::string> body = client.get_body_of_any_status(path, &transport_error);
    if (!body) return probe_failure(std::move(transport_error));
    json answer;
    try {
        answer = parse_untrusted_json(*body);
    } catch (const UntrustedJsonError&) {
        return probe_failure("Invalid response");
    }
    if (!answer.is_object() || member_or_null(answer, "status") != "ok")
        return probe_failure("Invalid response");
    // "server" is consulted only when "serverName" is absent; a null "serverName" still wins.
    json name =
        answer.contains("serverName") ? answer["serverName"] : member_or_null(answer, "server");
    return json{{"success", true},
                {"serverName", shown_name(std::move(name))},
                {"version", member_or_null(answer, "version")}};
}

json check_server_health(std::string_view base_url, std::chrono::milliseconds timeout) {
    json primary = probe_server(base_url, "/api/health", timeout);
    if (primary["success"] == true) return primary;
    json fallback = probe_server(base_url, "/health", timeout);
    if (fallback["success"] == true) return fallback;
    return json{
        {"success", false},
        {"error",
         fmt::format("Server not responding at {}. Check if server is running and reachable.",
                     base_url)},
        {"details",
         {{"primary_endpoint_error", member_or_null(primary, "error")},
          {"fallback_endpoint_error", member_or_null(fallback, "error")}}}};
}

PairingCheck check_pairing_key(std::string_view base_url, const std::string& key,
                               std::chrono::milliseconds timeout) {
    const ApiClient client(base_url, ApiClientOptions{timeout, key, k_max_answer_bytes});
    try {
        // The body is discarded; returning without an exception is the proof.
        client.get("/api/info");
        return PairingCheck::accepted;
    } catch (const ServerRefusal& refusal) {
        // Only a refusal asking for the key counts against it; a refusal for another reason is
        // reported as unreachable.
        return refusal.needs_pairing_key() ? PairingCheck::refused : PairingCheck::unreachable;
    } catch (const CommandError&) {
        return PairingCheck::unreachable;
    }
}

}  // namespace tillora
