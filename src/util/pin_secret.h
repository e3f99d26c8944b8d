#pragma once
// How a PIN is kept at rest. The pages and LAN peers send the PIN hash (SHA-256 hex of the PIN,
// see pin_hash.h); the `pins` table stores that hash only sealed: PBKDF2-HMAC-SHA256 over the hash
// text with a random 16-byte salt, written as one self-describing text
//   "pbkdf2-sha256${iterations}${salt, 32 hex digits}${key, 64 hex digits}"
// so the same PIN is stored differently in every row and every database. A row of an older
// database may still hold the bare 64-hex hash; it matches by plain comparison until it is sealed.

#include <string>
#include <string_view>

namespace tillora {

// Low enough that checking a PIN against 20 stored rows stays well under 0.3 s (bench/pin_bench).
inline constexpr int k_pin_seal_iterations = 5000;

// A freshly salted sealed text of `pin_hash`. Throws CommandError when no random salt can be had.
std::string seal_pin_hash(std::string_view pin_hash);

// Whether `stored` (sealed or bare) was made from `pin_hash`. An unreadable text matches nothing.
bool sealed_pin_matches(std::string_view stored, std::string_view pin_hash);

// Whether `stored` is a bare hash that should be sealed at its next successful check.
bool is_bare_pin_hash(std::string_view stored);

}  // namespace tillora
