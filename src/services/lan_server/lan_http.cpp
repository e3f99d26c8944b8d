#include "services/lan_server/lan_http.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "db/db_error.h"
#include "services/lan_server/lan_router.h"
#include "services/lan_server/pairing_key.h"
#include "util/percent_encode.h"
#include "util/untrusted_json.h"

namespace tillora {
namespace {

using HandlerResponse = httplib::Server::HandlerResponse;

std::string_view raw_path_of(const httplib::Request& request) {
    const std::string_view target = request.target;
    return target.substr(0, target.find('?'));
}

std::string_view raw_query_of(const httplib::Request& request) {
    const std::string_view target = request.target;
    const size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

// The peer went away while a streamed body was written.
struct PeerGone : std::exception {
    const char* what() const noexcept override { return "the peer closed the connection"; }
};

void send(httplib::Response& response, const LanAnswer& answer) {
    response.status = answer.status;
    if (!answer.streamed_body) {
        response.set_content(answer.body, std::string(answer.content_type));
        return;
    }
    // Chunked, so that the end of the body is marked: a body whose writing fails is cut short of
    // its end, which the peer can tell from a whole one.
    response.set_chunked_content_provider(
        std::string(answer.content_type),
        [write_body = answer.streamed_body](size_t, httplib::DataSink& sink) {
            try {
                write_body([&](std::string_view part) {
                    if (!sink.write(part.data(), part.size())) throw PeerGone();
                });
            } catch (const std::exception&) {
                return false;
            }
            sink.done();
            return true;
        });
}

void send_text(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

// A refusal before the body was read: the connection closes after it, so that an unread body is
// never taken for the next request.
HandlerResponse refuse(const httplib::Request& request, httplib::Response& response) {
    if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding"))
        response.set_header("Connection", "close");
    return HandlerResponse::Handled;
}

bool carries_body(const httplib::Request& request) {
    return request.has_header("Transfer-Encoding") ||
           (request.has_header("Content-Length") &&
            request.get_header_value("Content-Length") != "0");
}

bool is_json_content_type(const std::string& value) {
    const std::string_view type = std::string_view(value).substr(0, value.find(';'));
    return type == "application/json" ||
           (type.starts_with("application/") && type.ends_with("+json"));
}

// The query as decoded pairs; nothing when a part cannot be decoded.
std::optional<std::vector<std::pair<std::string, std::string>>> parse_query(
    std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) continue;
        const size_t equals = part.find('=');
        auto key = percent_decode(part.substr(0, equals), PlusSign::space);
        auto value = percent_decode(
            equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1),
            PlusSign::space);
        if (!key || !value) return std::nullopt;
        pairs.emplace_back(std::move(*key), std::move(*value));
    }
    return pairs;
}

constexpr std::string_view k_body_too_large_text =
    "Failed to buffer the request body: length limit exceeded";

// The HTTP layer reads bodies up to the largest limit of any route; each route's own limit is
// checked once its body is read.
size_t largest_body_bytes() {
    size_t largest = 0;
    for (const LanRouteEntry& route : lan_route_table())
        largest = std::max(largest, route.max_body_bytes);
    return largest;
}

LanAnswer run_handler(LanHandler handler, const LanRequest& request) {
    try {
        return handler(request);
    } catch (const LanRefusal& refusal) {
        return refusal.answer;
    } catch (const InputRefusal& refusal) {
        // What the peer sent is at fault, not the server: the same 400 on every route.
        return error_response(400, refusal.what());
    } catch (const db::DbError& error) {
        return error_response(500, error.route_text());
    } catch (const std::exception& error) {
        return error_response(500, error.what());
    }
}

}  // namespace

void install_lan_routes(httplib::Server& server, std::shared_ptr<const LanRouterState> state,
                        std::string pairing_key) {
    // Built before the first request, so that a route given twice stops the server's start.
    lan_router();
    server.set_pre_routing_handler(
        [key = pairing_key](const httplib::Request& request, httplib::Response& response) {
            if (request.has_header("Origin") || request.has_header("Sec-Fetch-Site")) {
                send(response, error_response(403, "Requests from a browser are not accepted"));
                return refuse(request, response);
            }
            const std::string_view raw_path = raw_path_of(request);
            if (raw_path.size() > k_max_path_length) {
                response.status = 414;
                return refuse(request, response);
            }
            const RouteMatch match = lan_router().match(request.method, raw_path);
            const bool open = match.route && match.route->access == RouteAccess::anyone;
            const bool paired =
                authorization_matches(request.get_header_value("Authorization"), key);
            if (open && !(carries_body(request) && !paired)) return HandlerResponse::Unhandled;
            if (open) {
                // The open routes read no body, and a stranger's is never waited for.
                send_text(response, 413, std::string(k_body_too_large_text));
                return refuse(request, response);
            }
            if (!paired) {
                send(response, error_response(401, "Pairing key required"));
                // Tells a client that the key is missing or wrong, unlike a route's own 401.
                response.set_header("WWW-Authenticate", "Bearer");
                return refuse(request, response);
            }
            switch (match.outcome) {
                case RouteMatch::Outcome::found:
                    return HandlerResponse::Unhandled;
                case RouteMatch::Outcome::no_path:
                    response.status = 404;
                    break;
                case RouteMatch::Outcome::no_method:
                    response.status = 405;
                    response.set_header("Allow", match.allow);
                    break;
                case RouteMatch::Outcome::bad_segment:
                    send_text(response, 400, std::string(k_bad_segment_text));
                    break;
            }
            return refuse(request, response);
        });

    const auto handle = [state, key = std::move(pairing_key)](const httplib::Request& request,
                                                              httplib::Response& response) {
        RouteMatch match = lan_router().match(request.method, raw_path_of(request));
        if (match.outcome != RouteMatch::Outcome::found) {
            response.status = 404;
            return;
        }
        if (request.body.size() > match.route->max_body_bytes) {
            send_text(response, 413, std::string(k_body_too_large_text));
            return;
        }
        auto query = parse_query(raw_query_of(request));
        if (!query) {
            send_text(response, 400,
                      "Failed to deserialize query string: invalid percent-encoding");
            return;
        }
        // The paired routes were let through only with the key; the open ones answer more with it.
        const bool paired = match.route->access == RouteAccess::paired ||
                            authorization_matches(request.get_header_value("Authorization"), key);
        LanRequest lan_request{*state, std::move(match.captures), std::move(*query), nullptr,
                               paired};
        if (!request.body.empty()) {
            if (!is_json_content_type(request.get_header_value("Content-Type"))) {
                send_text(response, 415, "Expected request with `Content-Type: application/json`");
                return;
            }
            try {
                lan_request.body = parse_untrusted_json(request.body);
            } catch (const UntrustedJsonError& error) {
                send_text(response, 400,
                          std::string("Failed to parse the request body as JSON: ") + error.what());
                return;
            }
        }
        send(response, run_handler(match.route->handler, lan_request));
    };
    // Every path reaches the one handler, which routes by the table; the pattern is matched only
    // against paths the pre-routing step has bounded.
    const std::string every_path = R"(/[\s\S]*)";
    server.Get(every_path, handle);
    server.Post(every_path, handle);
    server.Put(every_path, handle);
    server.Patch(every_path, handle);
    server.Delete(every_path, handle);

    server.set_payload_max_length(largest_body_bytes());
    // An error answer without a body is cpp-httplib's own (a head it could not read, a body over
    // the limit, a body that ended early) or a refusal before the body was read: what follows on
    // the connection may be the rest of that request, so the connection ends with the answer.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        if (response.status == 413) send_text(response, 413, std::string(k_body_too_large_text));
        response.set_header("Connection", "close");
    });
}

}  // namespace tillora
