#pragma once
// SHA-256 of a text's bytes exactly as given, as 64 lower-case hexadecimal digits.

#include <string>
#include <string_view>

namespace tillora {

std::string sha256_hex(std::string_view text);

}  // namespace tillora
