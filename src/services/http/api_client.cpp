/*
 * Runs one blocking libcurl transfer per call and turns the result into JSON, streamed parts, a
 * raw body or an exception. perform() does the transfer and records transport trouble in a
 * RawAnswer instead of throwing it; check_status() then picks the error, and request() parses only
 * what passed. get_body_of_any_status() skips check_status(), so its caller sees error bodies too.
 * Every call makes its own handle and header list.
 */
#include "services/http/api_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

#include "services/http/curl_easy.h"
#include "services/http/http_reason_phrase.h"
#include "util/command_error.h"
#include "util/untrusted_json.h"

namespace tillora {
namespace {

// Reaches append_body through CURLOPT_WRITEDATA. It can live on perform()'s stack because
// curl_easy_perform returns only when the transfer is over.
struct BodySink {
    CURL* handle;
    std::string* body;
    std::optional<size_t> limit;
    // Takes a success's body as it arrives instead of `body`; what it throws is kept in `failure`.
    const std::function<void(std::string_view)>* streamed;
    std::exception_ptr failure;
};

bool is_success(CURL* handle) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status <= 299;
}

// Returning less than was given makes libcurl end the transfer: an answer over the limit is never
// held in memory whole.
size_t append_body(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const size_t bytes = size * count;
    // The status is known by the time body bytes arrive. An error's body still goes to `body`
    // while streaming, where check_status looks for its reason.
    if (sink->streamed && is_success(sink->handle)) {
        try {
            (*sink->streamed)(std::string_view(data, bytes));
        } catch (...) {
            // An exception must not unwind through libcurl's C code, so it is kept here and
            // perform() throws it again.
            sink->failure = std::current_exception();
            return 0;
        }
        return bytes;
    }
    // With a limit of 1000 and 900 bytes held, a part of 100 is taken and one of 101 ends the
    // transfer. Under gzip the bytes counted are the decompressed ones.
    if (sink->limit && sink->body->size() + bytes > *sink->limit) return 0;
    sink->body->append(data, bytes);
    return bytes;
}

// The reason of a route error object {"error": TEXT}, or nothing for any other body.
std::optional<std::string> route_error_reason(const std::string& body) {
    try {
        const json value = parse_untrusted_json(body);
        // An object with further keys is not a route error, so its status is reported instead.
        if (!value.is_object() || value.size() != 1) return std::nullopt;
        auto error = value.find("error");
        if (error == value.end() || !error->is_string()) return std::nullopt;
        return error->get<std::string>();
    } catch (const UntrustedJsonError&) {
        return std::nullopt;
    }
}

void add_header(HeaderList& headers, const std::string& line) {
    if (!append_header(headers, line)) throw CommandError("Network error: out of memory");
}

}  // namespace

ApiClient::ApiClient(std::string_view server_url, ApiClientOptions options)
    : m_base_url(server_url), m_options(std::move(options)) {
    while (!m_base_url.empty() && m_base_url.back() == '/') m_base_url.pop_back();
}

ApiClient::RawAnswer ApiClient::perform(
    HttpMethod method, std::string_view path, const json* body,
    const std::function<void(std::string_view)>* streamed) const {
    init_curl_once();
    RawAnswer answer;
    answer.url = m_base_url + std::string(path);
    CurlHandle curl(curl_easy_init());
    // The status stays 0, which callers treat as a network error.
    if (!curl) return answer;

    // The payload and the headers are declared at this level because libcurl keeps only pointers
    // to them until the transfer ends.
    std::string payload;
    HeaderList headers;
    // No "Expect: 100-continue" round trip for larger bodies.
    add_header(headers, "Expect:");
    if (m_options.bearer_key) add_header(headers, "Authorization: Bearer " + *m_options.bearer_key);

    if (body) {
        payload = write_json(*body);
        add_header(headers, "Content-Type: application/json");
    }

    CURL* handle = curl.get();
    set_request(handle, answer.url, method, body ? &payload : nullptr);
    // Without this libcurl would fold "/./" and "/../" in the path before sending.
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
    BodySink sink{handle, &answer.body, m_options.max_body_bytes, streamed, nullptr};
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // Only gzip: it costs the server little, where its brotli at full quality costs seconds.
    if (m_options.answer_encoding == AnswerEncoding::gzip) {
        // This also makes libcurl decompress the answer, so append_body receives plain text.
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    }

    const CURLcode result = curl_easy_perform(handle);
    // Read even after a failed transfer: a body cut off midway has its real status with `complete`
    // false, while no answer leaves 0.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_header* challenge = nullptr;
    answer.asks_for_key =
        curl_easy_header(handle, "WWW-Authenticate", 0, CURLH_HEADER, -1, &challenge) == CURLHE_OK;
    answer.complete = result == CURLE_OK;
    answer.unusable_url = result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT;
    // Thrown before the answer is returned, so the callback's own exception wins over the read
    // error that its abort would cause.
    if (sink.failure) std::rethrow_exception(sink.failure);
    return answer;
}

namespace {

std::string transport_error_text(bool unusable_url, const std::string& url) {
    return fmt::format("Network error: {} for url ({})",
                       unusable_url ? "builder error" : "error sending request", url);
}

}  // namespace

std::optional<std::string> ApiClient::get_body_of_any_status(std::string_view path,
                                                             std::string* transport_error) const {
    RawAnswer answer = perform(HttpMethod::get, path, nullptr);
    // A body cut short counts as no answer here, whatever its status.
    if (answer.status == 0 || !answer.complete) {
        if (transport_error)
            transport_error->assign(transport_error_text(answer.unusable_url, answer.url));
        return std::nullopt;
    }
    return std::move(answer.body);
}

void ApiClient::check_status(const RawAnswer& answer) {
    const long status = answer.status;
    if (status == 0) throw CommandError(transport_error_text(answer.unusable_url, answer.url));
    // A 404 with {"error": "No such item"} throws that text, a 404 with an HTML page gives "Server
    // error: 404 Not Found", and a 500 gives its status even with an error object.
    if (status >= 400 && status <= 499 && answer.complete) {
        if (auto reason = route_error_reason(answer.body))
            throw ServerRefusal(status, *reason, status == 401 && answer.asks_for_key);
    }
    if (status < 200 || status > 299) {
        throw CommandError(fmt::format("Server error: {} {}", status, http_reason_phrase(status)));
    }
    // Only 2xx answers get this far: the head came, but the body broke off, timed out or passed
    // the limit.
    if (!answer.complete) throw CommandError("JSON parse error: error reading response body");
}

void ApiClient::get_streamed(std::string_view path,
                             const std::function<void(std::string_view part)>& part) const {
    check_status(perform(HttpMethod::get, path, nullptr, &part));
}

json ApiClient::request(HttpMethod method, std::string_view path, const json* body) const {
    const RawAnswer answer = perform(method, path, body);
    check_status(answer);
    try {
        // Caught ahead of the general case so that the text of a too deeply nested answer is kept.
        return parse_untrusted_json(answer.body);
    } catch (const JsonTooDeepError& error) {
        throw CommandError(
            fmt::format("JSON parse error: error decoding response body: {}", error.what()));
    } catch (const UntrustedJsonError&) {
        throw CommandError("JSON parse error: error decoding response body");
    }
}

}  // namespace tillora
