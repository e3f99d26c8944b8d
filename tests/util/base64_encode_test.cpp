/*
 * Checks encode_base64 against short known texts, then sends large inputs through it and back
 * through decode_base64.
 */
#include "util/base64_encode.h"

#include <gtest/gtest.h>

#include "util/base64_decode.h"

namespace tillora {
namespace {

TEST(Base64Encode, PadsAndNeverBreaksLines) {
    const std::pair<std::string, const char*> cases[] = {
        {"", ""}, {"A", "QQ=="}, {"AB", "QUI="}, {"ABC", "QUJD"}, {"\xff\xfe\xfd\xfc", "//79/A=="},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(encode_base64(bytes), text) << text;
}

// Large inputs are encoded in parts; the joins must not show.
TEST(Base64Encode, LargeInputsRoundTrip) {
    // The sizes leave remainders 0, 1 and 2 when divided by 3, so the text ends with no, two and
    // one padding signs.
    for (size_t size : {size_t{3} * 1024 * 1024, size_t{3} * 1024 * 1024 + 1, size_t{7'000'001}}) {
        std::string bytes(size, '\0');
        // The i / 251 term keeps the pattern from repeating every 256 bytes, so a misplaced part
        // is more likely to show.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
        const std::string text = encode_base64(bytes);
        EXPECT_EQ(text.size(), 4 * ((size + 2) / 3)) << size;
        EXPECT_EQ(text.find('\n'), std::string::npos) << size;
        EXPECT_EQ(decode_base64(text), bytes) << size;
    }
}

}  // namespace
}  // namespace tillora
