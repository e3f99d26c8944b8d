/*
 * Hashes the text with OpenSSL and writes each digest byte as two digits.
 */
#include "util/sha256_hex.h"

#include <openssl/sha.h>

namespace tillora {

std::string sha256_hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * SHA256_DIGEST_LENGTH);
    for (unsigned char byte : digest) {
        // The high half comes first: 0x3C gives 3, then 12, so "3c".
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
    }
    return out;
}

}  // namespace tillora
