/*
 * Builds the small answers that the routes share; error_response writes its one-field object by
 * hand and leaves the quoting and escaping of the message to append_json_string.
 */
#include "services/lan_server/lan_route.h"

namespace tillora {

LanAnswer json_answer(const json& value) { return LanAnswer{200, write_json(value)}; }

LanAnswer error_response(int status, std::string_view message) {
    std::string body = R"({"error":)";
    append_json_string(body, message);
    body += '}';
    return LanAnswer{status, std::move(body)};
}

LanAnswer text_response(int status, std::string_view text) {
    return LanAnswer{status, std::string(text), "text/plain; charset=utf-8"};
}

LanAnswer success_answer() { return json_answer(json{{"success", true}}); }

}  // namespace tillora
