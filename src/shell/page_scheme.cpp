/*
 * Answers WebKit's requests under the program's own scheme from the front-end files. Registration
 * ties the scheme to one handler, which checks the address, looks up the path and wraps the file's
 * bytes in a stream for a response with status 200. A request that fails the check or names no
 * file finishes with a not-found error instead, so each request is finished exactly once. The
 * handler keeps no state between requests.
 */
#include "shell/page_scheme.h"

#include <gio/gio.h>

#include <string>

#include "app/front_end.h"
#include "shell/bridge_rules.h"
#include "shell/glib_ptr.h"
#include "shell/page_origin.h"

namespace tillora::shell {
namespace {

void finish_not_found(WebKitURISchemeRequest* request) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_own_page(uri)) return finish_not_found(request);
    std::optional<FrontEndFile> file = front_end_file(webkit_uri_scheme_request_get_path(request));
    if (!file) return finish_not_found(request);

    // Read before the move below, after which the body's length can no longer be relied on.
    const gsize size = file->body.size();
    // WebKit reads the stream after this function has returned, so the text moves to the heap, and
    // the GBytes deletes it with its last reference.
    auto* body = new std::string(std::move(file->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), size, [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);

    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(),
                                                std::string(file->content_type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", std::string(file->content_type).c_str());
    if (!file->content_security_policy.empty()) {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    file->content_security_policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
    // A string_view promises no terminating null, which the C functions need, hence the copy.
    const std::string scheme(k_page_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), scheme.c_str());
}

}  // namespace tillora::shell
