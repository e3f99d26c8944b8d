/*
 * Checks how parse_image_data_url splits a base64 image URL into subtype and data, and which texts
 * it refuses. The caller picks the set of characters allowed in the subtype, so the same URL can
 * pass under one set and fail under the other. The data comes back as written, without being
 * decoded.
 */
#include "util/data_url.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(DataUrl, SplitsSubtypeAndData) {
    struct Case {
        const char* text;
        SubtypeChars chars;
        const char* subtype;
        const char* data;
    };
    // The first ";base64," ends the subtype, so a second one is plain data, though it is not valid
    // base64. A carriage return in the data is let through, while the next test refuses a line
    // feed.
    const Case cases[] = {
        {"data:image/png;base64,iVBO", SubtypeChars::mime_token, "png", "iVBO"},
        {"data:image/svg+xml;base64,PHN2", SubtypeChars::mime_token, "svg+xml", "PHN2"},
        {"data:image/x-icon.v2;base64,AA", SubtypeChars::mime_token, "x-icon.v2", "AA"},
        {"data:image/JPEG;base64,;base64,x", SubtypeChars::mime_token, "JPEG", ";base64,x"},
        {"data:image/x_png;base64,AA\r", SubtypeChars::word, "x_png", "AA\r"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_image_data_url(c.text, c.chars);
        // An ASSERT, since the lines below dereference the result and must not run on an empty
        // one.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->subtype, c.subtype);
        EXPECT_EQ(parsed->data, c.data);
    }
}

TEST(DataUrl, RefusesTextsThatDoNotMatchAsAWhole) {
    struct Case {
        const char* text;
        SubtypeChars chars;
    };
    // The sets overlap but neither contains the other: word refuses "+" and "-", mime_token
    // refuses "_". "x_png" fails here under mime_token and passes above under word.
    const Case cases[] = {
        {"data:image/png;base64,", SubtypeChars::mime_token},
        {"data:image/;base64,AA", SubtypeChars::mime_token},
        {"data:image/png;base64,AA\nBB", SubtypeChars::mime_token},
        {"data:image/png;base64,AA\n", SubtypeChars::mime_token},
        {"data:text/plain;base64,AA", SubtypeChars::mime_token},
        {"DATA:image/png;base64,AA", SubtypeChars::mime_token},
        {"data:image/png;BASE64,AA", SubtypeChars::mime_token},
        {"data:image/png,AA", SubtypeChars::mime_token},
        {"data:image/png;charset=utf-8;base64,AA", SubtypeChars::mime_token},
        {" data:image/png;base64,AA", SubtypeChars::mime_token},
        {"data:image/svg+xml;base64,AA", SubtypeChars::word},
        {"data:image/x-png;base64,AA", SubtypeChars::word},
        {"data:image/x_png;base64,AA", SubtypeChars::mime_token},
    };
    for (const Case& c : cases) EXPECT_FALSE(parse_image_data_url(c.text, c.chars)) << c.text;
}

TEST(DataUrl, ReadsAPictureOfSeveralMegabytes) {
    // A matcher that recursed once per character could exhaust the stack on data this long.
    const std::string text = "data:image/png;base64," + std::string(3'000'000, 'A');
    auto parsed = parse_image_data_url(text, SubtypeChars::mime_token);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->data.size(), 3'000'000u);
}

}  // namespace
}  // namespace tillora
