#include "util/base64_encode.h"

#include <openssl/evp.h>

namespace tillora {

std::string encode_base64(std::string_view bytes) {
    // EVP_EncodeBlock takes an int length, so the bytes go in parts of whole three-byte groups.
    constexpr size_t k_part = 3 * 1024 * 1024;
    std::string text;
    text.reserve(4 * ((bytes.size() + 2) / 3) + 1);
    for (size_t start = 0; start < bytes.size(); start += k_part) {
        const std::string_view part = bytes.substr(start, k_part);
        const size_t offset = text.size();
        text.resize(offset + 4 * ((part.size() + 2) / 3) +
                    1);  // room for the encoder's closing NUL
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + offset),
                                            reinterpret_cast<const unsigned char*>(part.data()),
                                            static_cast<int>(part.size()));
        text.resize(offset + static_cast<size_t>(written));
    }
    return text;
}

}  // namespace tillora
