/*
 * Fixes which texts decode_base64 accepts and the exact wording of its refusals. One table pairs
 * padded texts with their bytes; the other expects a CommandError whose message names the
 * offending byte in decimal and its offset counted from zero.
 */
#include "util/base64_decode.h"

#include <gtest/gtest.h>

#include "util/command_error.h"

namespace tillora {
namespace {

TEST(Base64Decode, DecodesCanonicalPaddedText) {
    struct Case {
        const char* text;
        // A std::string, because three zero bytes in a C string would read as empty.
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9vYg==", "foob"},
        {"+/8=", "\xfb\xff"},
        {"AAAA", std::string(3, '\0')},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
}

TEST(Base64Decode, RefusesWithTheCodecsMessages) {
    struct Case {
        const char* text;
        const char* error;
    };
    // In "Zh==" the h stands for 33, binary 100001, and its low four bits belong to no byte, so
    // they must be zero; g, 32, passes. "Z m9vYmF\n" shows the order of checks: the newline at
    // offset 8 is reported, not the earlier space.
    const Case cases[] = {
        {"Zm9 v", "Invalid symbol 32, offset 3."},
        {"Zm9v YmFy", "Invalid symbol 32, offset 4."},
        {"Zm9vYmFy\n", "Invalid symbol 10, offset 8."},
        {"Z m9vYmF\n", "Invalid symbol 10, offset 8."},
        {"Zm9v\r\nYmFy", "Invalid symbol 13, offset 4."},
        {"Zg==Zm9v", "Invalid symbol 61, offset 2."},
        {"=Zm9", "Invalid symbol 61, offset 0."},
        {"Z===", "Invalid symbol 61, offset 1."},
        {"Zg=v", "Invalid symbol 61, offset 2."},
        {"Zm9vY", "Invalid input length: 5"},
        {"Z", "Invalid input length: 1"},
        {"Zg", "Invalid padding"},
        {"Zg=", "Invalid padding"},
        {"Zm9", "Invalid padding"},
        {"Zm9==", "Invalid symbol 61, offset 3."},
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"Zm-v", "Invalid symbol 45, offset 2."},
        {"Zm_v", "Invalid symbol 95, offset 2."},
    };
    for (const Case& c : cases) {
        try {
            decode_base64(c.text);
            // Without this, a text that decoded without throwing would let the case pass
            // unnoticed.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(), c.error) << c.text;
        }
    }
}

}  // namespace
}  // namespace tillora
