#include "app/front_end.h"

#include <brotli/decode.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "app/embedded_assets.h"
#include "util/base64_encode.h"

namespace tillora {
namespace {

// The token that the pages' own style elements carry as their nonce attribute.
constexpr std::string_view k_style_nonce_placeholder = "TILLORA_STYLE_NONCE";

// The page whose content is a print job: handler attributes in a printed document must not run,
// while the job's inline style attributes have to apply.
constexpr std::string_view k_print_page = "/print.html";

std::string brotli_decompress(std::string_view compressed) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) throw std::bad_alloc();
    std::string out;
    size_t available_in = compressed.size();
    auto next_in = reinterpret_cast<const uint8_t*>(compressed.data());
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        uint8_t buffer[16384];
        size_t available_out = sizeof buffer;
        uint8_t* next_out = buffer;
        result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                               &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    }
    // The table is built with the program, so a broken entry is a build fault.
    if (result != BROTLI_DECODER_RESULT_SUCCESS)
        throw std::logic_error("embedded file is not valid Brotli");
    return out;
}

std::string fresh_nonce() {
    unsigned char random[16];
    if (RAND_bytes(random, sizeof random) != 1)
        throw std::runtime_error("no random bytes for a style nonce");
    return encode_base64(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
}

std::string_view content_type(std::string_view path) {
    struct Type {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Type k_types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
    };
    for (const Type& type : k_types) {
        if (path.ends_with(type.extension)) return type.type;
    }
    return "application/octet-stream";
}

// Replaces every placeholder by its own fresh nonce and answers the style-src sources for them.
std::string place_style_nonces(std::string& page) {
    std::string sources;
    size_t at = 0;
    while ((at = page.find(k_style_nonce_placeholder, at)) != std::string::npos) {
        const std::string nonce = fresh_nonce();
        page.replace(at, k_style_nonce_placeholder.size(), nonce);
        at += nonce.size();
        sources += " 'nonce-" + nonce + "'";
    }
    return sources;
}

std::string page_policy(std::string_view path, std::string_view style_nonces) {
    std::string script_sources = "'self' 'unsafe-inline'";
    for (std::string_view hash : embedded_script_hashes()) (script_sources += ' ') += hash;
    for (const InlineScriptHash& inline_hash : embedded_inline_script_hashes()) {
        if (inline_hash.page == path) (script_sources += ' ') += inline_hash.hash;
    }
    const bool print_page = path == k_print_page;
    std::string policy = "default-src 'self'; script-src " + script_sources;
    // Listeners are attached in code, so no page needs handler attributes.
    policy += "; script-src-attr 'none'";
    policy += "; style-src 'self' 'unsafe-inline'";
    policy += style_nonces;
    // A nonce disables 'unsafe-inline' for style attributes too; the print job's own attributes
    // (the receipt's layout) are admitted explicitly.
    if (print_page) policy += "; style-src-attr 'unsafe-inline'";
    policy += "; img-src 'self' data:";
    return policy;
}

}  // namespace

std::optional<FrontEndFile> front_end_file(std::string_view path) {
    for (const EmbeddedAsset& asset : embedded_assets()) {
        if (asset.path != path) continue;
        FrontEndFile file{brotli_decompress(asset.brotli), content_type(path), {}};
        if (path.ends_with(".html"))
            file.content_security_policy = page_policy(path, place_style_nonces(file.body));
        return file;
    }
    return std::nullopt;
}

}  // namespace tillora
