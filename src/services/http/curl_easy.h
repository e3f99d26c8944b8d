#pragma once
// What every libcurl client here shares: the process-wide set-up, owned handles and header lists,
// and the method names.

#include <curl/curl.h>

#include <memory>
#include <string>

#include "services/http/http_method.h"

namespace tillora {

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, SlistCleanup>;

// libcurl's global state must exist before the first handle, once per process.
void init_curl_once();

// False when there was no memory for the line; the list is unchanged then.
bool append_header(HeaderList& headers, const std::string& line);

const char* http_method_name(HttpMethod method);

// What both clients ask of every request: URL by http or https only, no redirect followed, no
// proxy, no signals; METHOD, with BODY sent when given. BODY must outlive the transfer.
void set_request(CURL* handle, const std::string& url, HttpMethod method, const std::string* body);

}  // namespace tillora
