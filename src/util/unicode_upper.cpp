/*
 * Upper-cases by way of ICU's UTF-16 string, so the result may differ in length from the input.
 */
#include "util/unicode_upper.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tillora {

std::string unicode_upper(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale turns "i" into "I" even on a Turkish system.
    unicode.toUpper(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

}  // namespace tillora
