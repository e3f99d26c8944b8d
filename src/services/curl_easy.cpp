/*
 * Helpers for libcurl requests: global set-up, an owned header list and method names.
 */
#include "services/curl_easy.h"

namespace tillora {

void init_curl_once() {
    // A function-local static is initialised once, even when threads arrive together.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool append_header(HeaderList& headers, const std::string& line) {
    curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
    if (!extended) return false;
    // Appending to a non-empty list returns the same head, so resetting without this release would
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

}  // namespace tillora
