/*
 * Produces and recognises PIN hashes; the check wants exactly 64 characters and refuses upper-case
 * hex digits.
 */
#include "util/pin_hash.h"

#include <openssl/sha.h>

#include "util/sha256_hex.h"

namespace tillora {

std::string hash_pin(std::string_view pin) { return sha256_hex(pin); }

bool is_pin_hash(std::string_view text) {
    return text.size() == 2 * SHA256_DIGEST_LENGTH &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace tillora
