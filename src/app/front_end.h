#pragma once
// Serving the embedded front end: one file by its "/"-rooted path, decompressed, with its content
// type and, for a page, the content-security policy of this one response. Shared by the desktop
// shell and the test host so that both serve the same bytes under the same policy. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace tillora {

struct FrontEndFile {
    std::string body;
    std::string_view content_type;
    // Set for pages (".html") only: scripts and styles of other files are governed by the page.
    std::string content_security_policy;
};

// The file at exactly this path ("/index.html"), or nullopt when none is embedded there. A page's
// style-nonce placeholders are replaced by fresh nonces, which its policy then lists.
std::optional<FrontEndFile> front_end_file(std::string_view path);

}  // namespace tillora
