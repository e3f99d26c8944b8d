#pragma once
// Reading a picture sent as a data URL, "data:image/{subtype};base64,{data}", matched by hand
// because the text can be megabytes long. The match is case-sensitive, the subtype is one or more
// characters of the caller's class, the data is one or more characters up to the end of the text,
// and a line feed anywhere refuses the whole text. The data is not decoded here.

#include <optional>
#include <string_view>

namespace tillora {

// The characters a subtype may hold: ASCII letters, digits, '+', '.' and '-' (a MIME token, as
// products and company logos accept), or ASCII letters, digits and '_' (receipt logos).
enum class SubtypeChars { mime_token, word };

struct ImageDataUrl {
    std::string_view subtype;
    std::string_view data;  // the base64 text
};

// The parts of `text` (views into it), or nothing when it does not match.
std::optional<ImageDataUrl> parse_image_data_url(std::string_view text, SubtypeChars subtype_chars);

// The answer of a product picture that does not match.
inline constexpr std::string_view k_invalid_image_format = "Invalid image format";

}  // namespace tillora
