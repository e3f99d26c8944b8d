/*
 * Sends one request on a fresh libcurl handle and collects the whole answer in memory. Headers and
 * limits are set before the blocking transfer, and the status is read only after it succeeds. An
 * HTTP error status is returned like any other answer, for the caller to judge through ok().
 */
#include "services/gdrive/google_http.h"

#include "services/http/curl_easy.h"
#include "util/command_error.h"
#include "util/percent_encode.h"

namespace tillora {
namespace {

// libcurl may call this many times for one answer, so it appends. Returning any other number than
// the bytes received would abort the transfer.
size_t append_body(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string encode_form(const FormFields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        out += percent_encode(key);
        out += '=';
        out += percent_encode(value);
    }
    return out;
}

GoogleAnswer send_google_request(const GoogleRequest& request, const GoogleEndpoints& limits) {
    init_curl_once();
    CurlHandle curl(curl_easy_init());
    if (!curl) throw CommandError("failed to start an HTTP request");
    CURL* handle = curl.get();
    HeaderList headers;
    const auto add = [&](const std::string& line) {
        if (!append_header(headers, line)) throw CommandError("out of memory");
    };
    // An empty "Expect:" stops libcurl from adding "Expect: 100-continue" to larger bodies and
    // waiting for the server's go-ahead.
    add("Expect:");
    if (request.bearer) add("Authorization: Bearer " + *request.bearer);
    if (request.content_type) add("Content-Type: " + *request.content_type);

    GoogleAnswer answer;
    set_request(handle, request.url, request.method, request.body ? &*request.body : nullptr);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(limits.connect_timeout.count()));
    // Fewer than one byte a second for the whole stall time ends the transfer.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(limits.stall_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer.body);
    // libcurl keeps only the pointer, so the list must live until the transfer ends.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) throw CommandError(curl_easy_strerror(result));
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace tillora
