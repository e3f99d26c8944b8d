#pragma once
// The client terminal's HTTP client for one LAN server. One instance per forwarded command; it
// keeps nothing between commands. A request blocks the calling worker thread until the answer is
// in or the time-out ends; one request at a time per instance.
//
// Requests go to the base URL (the server URL without trailing "/") followed by the path, which
// the caller has already percent-encoded and which is sent as is. Only http and https are used,
// redirects are not followed and no proxy is consulted. Failures throw CommandError:
//   "Network error: {}"     no answer head (unreachable, refused, time-out, unusable URL)
//   TEXT                    a 4xx answer whose body is the route error object {"error": TEXT}
//                           (thrown as ServerRefusal, which carries the status)
//   "Server error: {}"      any other status outside 200..299, as "404 Not Found"
//   "JSON parse error: {}"  a 2xx body that cannot be read or is not JSON (an empty body included)

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/http/http_method.h"
#include "util/command_error.h"
#include "util/json_writer.h"

namespace tillora {

enum class AnswerEncoding { identity, gzip };

struct ApiClientOptions {
    // Total time per request, from sending until the whole body has been read.
    std::chrono::milliseconds timeout{30'000};
    // Sent as "Authorization: Bearer <key>" when set; never shown in an error text.
    std::optional<std::string> bearer_key;
    // Answers longer than this are not read (a transport failure); none for no limit.
    std::optional<size_t> max_body_bytes;
    // Asks for the answer gzip-compressed, for answers large enough that the network is slower
    // than compressing them (a year of report data crosses in about a tenth of its bytes).
    AnswerEncoding answer_encoding = AnswerEncoding::identity;
};

// A LAN server's refusal with its own reason, e.g. 400 "Insufficient stock for Milk. Available: 2"
// or 401 "Pairing key required"; the text is the reason itself.
class ServerRefusal : public CommandError {
  public:
    ServerRefusal(long status, const std::string& reason, bool needs_pairing_key)
        : CommandError(reason), m_status(status), m_needs_pairing_key(needs_pairing_key) {}
    long status() const { return m_status; }
    // A 401 that asks for the Bearer key (WWW-Authenticate), not a refusal of what was sent.
    bool needs_pairing_key() const { return m_needs_pairing_key; }

  private:
    long m_status;
    bool m_needs_pairing_key;
};

class ApiClient {
  public:
    explicit ApiClient(std::string_view server_url, ApiClientOptions options = {});

    json get(std::string_view path) const { return request(HttpMethod::get, path, nullptr); }
    json del(std::string_view path) const { return request(HttpMethod::del, path, nullptr); }
    json post(std::string_view path, const json& body) const {
        return request(HttpMethod::post, path, &body);
    }
    json put(std::string_view path, const json& body) const {
        return request(HttpMethod::put, path, &body);
    }
    json patch(std::string_view path, const json& body) const {
        return request(HttpMethod::patch, path, &body);
    }

    // GET and DELETE send no body; POST, PUT and PATCH send `body` as compact JSON with
    // Content-Type application/json.
    json request(HttpMethod method, std::string_view path, const json* body) const;

    // GET whose 2xx body is handed to `part` as it arrives, so that an answer of any length is
    // read in bounded memory; the errors are those of request(), and a body that ends early
    // throws "JSON parse error: error reading response body" after its parts were handed out. An
    // exception thrown by `part` ends the transfer and is thrown on from here.
    void get_streamed(std::string_view path,
                      const std::function<void(std::string_view part)>& part) const;

    // GET whose answer is judged by the caller: the body of any status, or nullopt when no answer
    // head arrived; `transport_error` then receives the "Network error: {}" text.
    std::optional<std::string> get_body_of_any_status(std::string_view path,
                                                      std::string* transport_error) const;

    const std::string& base_url() const { return m_base_url; }

  private:
    struct RawAnswer {
        long status = 0;  // 0 when no answer head arrived
        bool complete = false;
        std::string body;
        std::string url;
        bool unusable_url = false;
        bool asks_for_key = false;  // a WWW-Authenticate header came with the answer
    };
    // `streamed`, when given, takes a 2xx body in place of RawAnswer::body.
    RawAnswer perform(HttpMethod method, std::string_view path, const json* body,
                      const std::function<void(std::string_view)>* streamed = nullptr) const;
    // Throws the error of an answer that is no success or whose body did not arrive whole.
    static void check_status(const RawAnswer& answer);

    std::string m_base_url;
    ApiClientOptions m_options;
};

}  // namespace tillora
