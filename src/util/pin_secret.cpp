/*
 * Seals PIN hashes for storage with PBKDF2 and checks a PIN hash against stored values. A sealed
 * text has four fields, "scheme$iterations$salt$key", with salt and key in hex; seal_pin_hash
 * writes it and split_sealed takes it apart for needs_resealing and PinHashMatcher. The salt comes
 * from new_pin_salt and is passed in by the caller. The matcher also accepts a stored plain hash,
 * and keeps the keys it has derived so that equal settings cost one derivation.
 */
#include "util/pin_secret.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <optional>

#include "util/command_error.h"
#include "util/pin_hash.h"

namespace tillora {
namespace {

constexpr std::string_view k_scheme = "pbkdf2-sha256";
constexpr size_t k_salt_bytes = 16;
constexpr size_t k_key_bytes = 32;
// Limits the work a stored text can ask for, since its iteration count goes straight to derive().
constexpr int k_max_iterations = 10'000'000;

std::string to_hex(const unsigned char* bytes, size_t count) {
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0x0F];
    }
    return out;
}

// Upper-case digits are refused, so each byte sequence has a single accepted spelling.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lower-case hex of exactly `count` bytes.
std::optional<std::string> from_hex(std::string_view text, size_t count) {
    if (text.size() != 2 * count) return std::nullopt;
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        const int high = hex_digit(text[2 * i]);
        const int low = hex_digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out[i] = static_cast<char>(high * 16 + low);
    }
    return out;
}

// The PIN hash goes in as the text it is, while the salt must already be decoded from hex.
// Changing either would make every key sealed before come out different.
std::array<unsigned char, k_key_bytes> derive(std::string_view pin_hash, std::string_view salt,
                                              int iterations) {
    std::array<unsigned char, k_key_bytes> key{};
    if (PKCS5_PBKDF2_HMAC(pin_hash.data(), static_cast<int>(pin_hash.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(key.size()), key.data()) != 1) {
        throw CommandError("Failed to derive the PIN key");
    }
    return key;
}

struct SealedParts {
    int iterations = 0;
    std::string salt;
    std::string key;
};

// Gives nothing unless all four fields are well formed. A further `$` would land in the key field
// and fail its hex check.
std::optional<SealedParts> split_sealed(std::string_view stored) {
    const size_t first = stored.find('$');
    if (first == std::string_view::npos || stored.substr(0, first) != k_scheme) return std::nullopt;
    const size_t second = stored.find('$', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const size_t third = stored.find('$', second + 1);
    if (third == std::string_view::npos) return std::nullopt;
    SealedParts parts;
    const std::string_view count = stored.substr(first + 1, second - first - 1);
    const auto parsed =
        std::from_chars(count.data(), count.data() + count.size(), parts.iterations);
    // The number must fill its whole field: for "100x" from_chars succeeds but stops at the "x",
    // which the pointer comparison catches.
    if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() ||
        parts.iterations < 1 || parts.iterations > k_max_iterations) {
        return std::nullopt;
    }
    auto salt = from_hex(stored.substr(second + 1, third - second - 1), k_salt_bytes);
    auto key = from_hex(stored.substr(third + 1), k_key_bytes);
    if (!salt || !key) return std::nullopt;
    parts.salt = std::move(*salt);
    parts.key = std::move(*key);
    return parts;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ. The sizes are compared first
// because it reads a.size() bytes from both.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string new_pin_salt() {
    std::array<unsigned char, k_salt_bytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw CommandError("Failed to generate a random salt");
    }
    return to_hex(salt.data(), salt.size());
}

std::string seal_pin_hash(std::string_view pin_hash, std::string_view salt) {
    const std::optional<std::string> salt_bytes = from_hex(salt, k_salt_bytes);
    if (!salt_bytes) throw CommandError("Failed to seal the PIN: the shop's salt is unreadable");
    const auto key = derive(pin_hash, *salt_bytes, k_pin_seal_iterations);
    // The salt is written in the hex form it came in, which from_hex has just accepted, so
    // split_sealed can read it back.
    return fmt::format("{}${}${}${}", k_scheme, k_pin_seal_iterations, salt,
                       to_hex(key.data(), key.size()));
}

// True for a plain hash too, as it has no `$` to split at, and for an unreadable `salt`, since an
// empty optional never equals the stored salt; seal_pin_hash then throws for that salt.
bool needs_resealing(std::string_view stored, std::string_view salt) {
    const std::optional<SealedParts> parts = split_sealed(stored);
    return !parts || parts->iterations != k_pin_seal_iterations ||
           from_hex(salt, k_salt_bytes) != parts->salt;
}

bool PinHashMatcher::matches(std::string_view stored) {
    // A plain hash is compared directly, with no key derived.
    if (is_pin_hash(stored)) return equal_in_constant_time(stored, m_pin_hash);
    const std::optional<SealedParts> parts = split_sealed(stored);
    if (!parts) return false;
    // Keys are kept by iteration count and salt, so many PINs sealed with one salt need one slow
    // derivation. They depend on m_pin_hash as well, so it must not change while m_keys holds
    // entries.
    auto [slot, fresh] = m_keys.try_emplace({parts->iterations, parts->salt});
    if (fresh) slot->second = derive(m_pin_hash, parts->salt, parts->iterations);
    const auto& key = slot->second;
    return equal_in_constant_time(
        parts->key, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

}  // namespace tillora
