#include "services/lan_server/pairing_key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "util/command_error.h"
#include "util/read_file.h"
#include "util/replace_file.h"

namespace tillora {
namespace {

constexpr size_t k_key_bytes = 32;
constexpr std::string_view k_bearer = "bearer ";
constexpr std::string_view k_authorization = "authorization:";

// Whether `text` begins with `lower`, a lower-case ASCII text, in any case.
bool starts_with_any_case(std::string_view text, std::string_view lower) {
    return text.size() >= lower.size() &&
           std::equal(lower.begin(), lower.end(), text.begin(), [](char want, char given) {
               return want == std::tolower(static_cast<unsigned char>(given));
           });
}

bool is_key_text(std::string_view text) {
    return text.size() == 2 * k_key_bytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string new_key() {
    std::array<unsigned char, k_key_bytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw CommandError("Failed to make a pairing key: no random source");
    constexpr char k_digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        key += k_digits[byte >> 4];
        key += k_digits[byte & 0x0F];
    }
    return key;
}

}  // namespace

std::filesystem::path pairing_key_path(const std::filesystem::path& data_folder) {
    return data_folder / "lan_pairing_key";
}

std::string load_or_create_pairing_key(const std::filesystem::path& key_file) {
    std::error_code missing;
    if (std::filesystem::exists(key_file, missing)) {
        std::string text = read_file_bytes(key_file);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (is_key_text(text)) return text;
    }
    // The temporary file of a replacement is created 0600, so the key is never readable by others.
    std::string key = new_key();
    replace_file(key_file, key + "\n");
    return key;
}

bool authorization_matches(std::string_view header_value, std::string_view key) {
    if (key.empty() || !starts_with_any_case(header_value, k_bearer)) return false;
    const std::string_view given = header_value.substr(k_bearer.size());
    // The length of the key is no secret (it is fixed); only its digits are.
    if (given.size() != key.size()) return false;
    return CRYPTO_memcmp(given.data(), key.data(), key.size()) == 0;
}

bool head_shows_key(std::string_view head, std::string_view key) {
    // The request line comes first and is never a header.
    for (size_t end = head.find('\n'); end != std::string_view::npos;) {
        const size_t start = end + 1;
        end = head.find('\n', start);
        // Up to the line feed (npos - start reaches the end of a head cut short).
        std::string_view line = head.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) return false;  // the blank line that ends the head
        if (!starts_with_any_case(line, k_authorization)) continue;
        line.remove_prefix(k_authorization.size());
        while (line.starts_with(' ') || line.starts_with('\t')) line.remove_prefix(1);
        while (line.ends_with(' ') || line.ends_with('\t')) line.remove_suffix(1);
        return authorization_matches(line, key);
    }
    return false;
}

}  // namespace tillora
