#pragma once
// The PIN hash stored in the `pins` table and sent to a LAN server by client terminals: SHA-256 of
// the PIN text's bytes exactly as received, as 64 lower-case hexadecimal digits.

#include <string>
#include <string_view>

namespace tillora {

std::string hash_pin(std::string_view pin);

// Whether the text has the form of a PIN hash; any other text is never stored and never matches.
bool is_pin_hash(std::string_view text);

// The refusal of a PIN hash sent in another form.
inline constexpr std::string_view k_invalid_pin_hash = "Invalid PIN hash";

}  // namespace tillora
