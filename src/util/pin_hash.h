#pragma once
// The PIN hash stored in the `pins` table and sent to a LAN server by client terminals: SHA-256 of
// the PIN text's bytes exactly as received, as 64 lower-case hexadecimal digits.

#include <string>
#include <string_view>

namespace tillora {

std::string hash_pin(std::string_view pin);

}  // namespace tillora
