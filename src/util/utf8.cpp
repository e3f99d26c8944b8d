/*
 * Decodes UTF-8 strictly, one sequence at a time, and builds a whole-text check and a character
 * count on that decoder. The check gives up at the first malformed byte; the count steps over it.
 */
#include "util/utf8.h"

#include <algorithm>

namespace tillora {

size_t utf8_sequence_length(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // The lead byte is read before any bounds check, so i must be below text.size().
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned min_code = 0;
    unsigned code = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min_code = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min_code = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min_code = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Too small a code means an overlong form: C0 80 decodes to 0, below its min_code of 0x80.
    if (code < min_code || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool is_valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = utf8_sequence_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

size_t utf8_character_count(std::string_view text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters) {
        // The step is at least 1, as a length of 0 would loop forever.
        i += std::max<size_t>(1, utf8_sequence_length(text, i));
    }
    return characters;
}

}  // namespace tillora
