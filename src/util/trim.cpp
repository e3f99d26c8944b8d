#include "util/trim.h"

#include <cstdint>

#include "util/utf8.h"

namespace tillora {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point of the well-formed sequence of `length` bytes at text[i].
char32_t decode_at(std::string_view text, size_t i, size_t length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (length == 1) return lead;
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return c;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    // Walk forward once, remembering where the first and the last non-space characters lie.
    size_t begin = text.size();
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8_sequence_length(text, i);
        const bool space = length != 0 && is_white_space(decode_at(text, i, length));
        if (length == 0) length = 1;
        if (!space) {
            if (begin == text.size()) begin = i;
            end = i + length;
        }
        i += length;
    }
    return begin == text.size() ? std::string_view() : text.substr(begin, end - begin);
}

}  // namespace tillora
