#include "services/terminal/server_health.h"

#include <fmt/format.h>

#include "services/api_client.h"
#include "util/untrusted_json.h"

namespace tillora {
namespace {

json probe_failure(std::string error) {
    return json{{"success", false}, {"error", std::move(error)}};
}

json member_or_null(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? json(nullptr) : *found;
}

}  // namespace

json probe_server(std::string_view base_url, std::string_view path,
                  std::chrono::milliseconds timeout) {
    const ApiClient client(base_url, ApiClientOptions{timeout, std::nullopt});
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
    json name =
        answer.contains("serverName") ? answer["serverName"] : member_or_null(answer, "server");
    return json{{"success", true},
                {"serverName", std::move(name)},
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

}  // namespace tillora
