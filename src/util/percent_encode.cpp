/*
 * Encodes text byte by byte for use in a URL, and decodes it again under strict checks. Decoding
 * returns either the whole text or nothing, never a part, and takes hex digits of either case
 * although encoding writes upper case.
 */
#include "util/percent_encode.h"

#include "util/utf8.h"

namespace tillora {

std::string percent_encode(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 below.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text, PlusSign plus) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%41" passes, "%4" does not.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            // An escaped "%2B" is handled above, so it stays a plus sign even with
            // PlusSign::space.
            out += plus == PlusSign::space && c == '+' ? ' ' : c;
        }
    }
    // Checked on the whole result, since one character can span several escapes, as in "%C3%A9".
    if (!is_valid_utf8(out)) return std::nullopt;
    return out;
}

}  // namespace tillora
