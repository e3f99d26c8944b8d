#pragma once
// UTF-8 checks shared by the row reader, the JSON writer and the report texts.

#include <cstddef>
#include <string_view>

namespace tillora {

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when it is malformed
// (overlong forms, surrogates and code points above U+10FFFF count as malformed).
size_t utf8_sequence_length(std::string_view text, size_t i);

bool is_valid_utf8(std::string_view text);

// The number of characters, each malformed byte counting as one.
size_t utf8_character_count(std::string_view text);

}  // namespace tillora
