/*
 * Compares percent_encode with exact texts: letters, digits and - . _ ~ stay, while other bytes
 * become % and two upper-case hex digits.
 */
#include "util/percent_encode.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(PercentEncode, KeepsOnlyTheUnreservedCharacters) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Encoding works byte by byte, so the two-byte é becomes two escapes.
    const Case cases[] = {
        {"2024-01-31", "2024-01-31"},
        {"42", "42"},
        {"aZ09-._~", "aZ09-._~"},
        {"a b", "a%20b"},
        {"a/b", "a%2Fb"},
        {"a?b&c=d#e", "a%3Fb%26c%3Dd%23e"},
        {"100%", "100%25"},
        {"+", "%2B"},
        {"..", ".."},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
}

}  // namespace
}  // namespace tillora
