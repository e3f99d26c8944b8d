/*
 * Splits an image data URL in one pass over its head, then searches the data once for a line feed.
 * Nothing is copied: both parts returned point into the caller's text, which must outlive them.
 */
#include "util/data_url.h"

namespace tillora {
namespace {

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_subtype_char(char c, SubtypeChars chars) {
    if (is_ascii_alnum(c)) return true;
    // The subtype "svg+xml" passes as a mime_token; under `word` the scan stops at '+', the marker
    // is not found there and the text is refused.
    return chars == SubtypeChars::mime_token ? (c == '+' || c == '.' || c == '-') : c == '_';
}

}  // namespace

std::optional<ImageDataUrl> parse_image_data_url(std::string_view text,
                                                 SubtypeChars subtype_chars) {
    constexpr std::string_view prefix = "data:image/";
    constexpr std::string_view marker = ";base64,";
    if (!text.starts_with(prefix)) return std::nullopt;
    size_t end = prefix.size();
    while (end < text.size() && is_subtype_char(text[end], subtype_chars)) ++end;
    // No subtype character is ';', so the marker can only start where the subtype ends.
    if (end == prefix.size() || text.substr(end, marker.size()) != marker) return std::nullopt;
    const std::string_view data = text.substr(end + marker.size());
    if (data.empty() || data.find('\n') != std::string_view::npos) return std::nullopt;
    // For "data:image/png;base64,AAAA" the prefix takes 11 characters and `end` is 14, so the
    // subtype is "png" and the data starts at 22.
    return ImageDataUrl{text.substr(prefix.size(), end - prefix.size()), data};
}

}  // namespace tillora
