#pragma once
// How a PIN is kept at rest. The pages and LAN peers send the PIN hash (SHA-256 hex of the PIN,
// see pin_hash.h); the `pins` table stores that hash only sealed: PBKDF2-HMAC-SHA256 over the hash
// text with a random 16-byte salt, written as one self-describing text
//   "pbkdf2-sha256${iterations}${salt, 32 hex digits}${key, 64 hex digits}"
// The salt is the shop's (one per database, db/writes/pin_salt_writes.h), so the same PIN is
// stored differently in every shop, and finding a PIN among all of a shop's users costs one
// derivation rather than one per user. A row of an older database may hold a text sealed under a
// salt of its own, or the bare 64-hex hash; both still match, and are sealed again under the
// shop's salt at their next successful check.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tillora {

// One derivation: what a PIN check costs (bench/pin_bench).
inline constexpr int k_pin_seal_iterations = 5000;

// A fresh random salt, as 32 hex digits. Throws CommandError when no random salt can be had.
std::string new_pin_salt();

// The sealed text of `pin_hash` under `salt` (32 hex digits, as new_pin_salt gives it). Throws
// CommandError for a salt in another form.
std::string seal_pin_hash(std::string_view pin_hash, std::string_view salt);

// Whether `stored` should be sealed again under `salt`: a bare hash, or a text sealed under
// another salt or iteration count.
bool needs_resealing(std::string_view stored, std::string_view salt);

// Tells which stored texts (sealed or bare) were made from one PIN hash. Texts sealed under the
// same salt and count share one derivation, so the rows of one shop cost one together; a text
// under a salt of its own costs one more. An unreadable text matches nothing. One per check, on
// one thread.
class PinHashMatcher {
  public:
    explicit PinHashMatcher(std::string_view pin_hash) : m_pin_hash(pin_hash) {}

    bool matches(std::string_view stored);

  private:
    std::string m_pin_hash;
    // The derived key by iteration count and salt bytes.
    std::map<std::pair<int, std::string>, std::array<unsigned char, 32>> m_keys;
};

}  // namespace tillora
