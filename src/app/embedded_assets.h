#pragma once
// The front-end files compiled into the program by tools/embed_assets.cpp (the definitions are
// generated into the build folder). Constant data; any thread.

#include <span>
#include <string_view>

namespace tillora {

struct EmbeddedAsset {
    std::string_view path;    // "/"-rooted, such as "/js/app.js"
    std::string_view brotli;  // the file's bytes, Brotli-compressed
};

// One inline script element of a page, admitted by this hash source.
struct InlineScriptHash {
    std::string_view page;  // "/print.html"
    std::string_view hash;  // 'sha256-BASE64'
};

std::span<const EmbeddedAsset> embedded_assets();
// One 'sha256-BASE64' source for every embedded ".js" file.
std::span<const std::string_view> embedded_script_hashes();
std::span<const InlineScriptHash> embedded_inline_script_hashes();

}  // namespace tillora
