#pragma once
// Serves the embedded front end as tillora://app/<path>, each page with its content-security
// policy as a response header. Main thread (WebKit calls the handler there).

#include <webkit2/webkit2.h>

#include "util/thread_role.h"

namespace tillora::shell {

// Registers the scheme on `context` as a secure one (not "local": that would break same-origin
// fetch). Call before any view of the context loads a page.
void register_page_scheme(WebKitWebContext* context) TILLORA_REQUIRES(main_thread_role);

}  // namespace tillora::shell
