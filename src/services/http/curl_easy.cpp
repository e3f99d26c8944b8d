/*
 * Holds the libcurl steps shared by the HTTP clients: global set-up, header lists and the options
 * of a request. init_curl_once() has to run before a handle is made, and set_request() before the
 * transfer.
 */
#include "services/http/curl_easy.h"

namespace tillora {

void init_curl_once() {
    // A static local is initialised once, even when several threads arrive together.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool append_header(HeaderList& headers, const std::string& line) {
    curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
    if (!extended) return false;
    // Appending to a non-empty list returns the same head, so a reset without this release would
    // free the list just extended.
    headers.release();
    headers.reset(extended);
    return true;
}

const char* http_method_name(HttpMethod method) {
    switch (method) {
        case HttpMethod::get:
            return "GET";
        case HttpMethod::post:
            return "POST";
        case HttpMethod::put:
            return "PUT";
        case HttpMethod::patch:
            return "PATCH";
        case HttpMethod::del:
            return "DELETE";
    }
    return "GET";
}

void set_request(CURL* handle, const std::string& url, HttpMethod method, const std::string* body) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    // Keeps time-outs from using signals, which are unsuitable with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (body) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    // POSTFIELDS already selects POST; here only the method word changes.
    if (method != HttpMethod::get && method != HttpMethod::post) {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, http_method_name(method));
    }
}

}  // namespace tillora
