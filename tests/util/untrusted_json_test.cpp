/*
 * Feeds parse_untrusted_json, and for some tables parse_untrusted_ordered_json too, with texts
 * that are too deep, malformed or followed by more data, and expects a specific exception for each
 * kind. Repeated keys are not errors: they are collected as JSON pointers in an optional list, and
 * pointers_under then narrows such a list to one subtree.
 */
#include "util/untrusted_json.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

std::string nested_arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(UntrustedJson, RefusesNestingBeyondTheLimit) {
    struct Case {
        std::string text;
        bool refused;
    };
    // Depth 256 is the last one accepted, and objects count like arrays: one object around 255
    // arrays makes 256 levels, around 256 arrays 257.
    const Case cases[] = {
        {nested_arrays(256), false},
        {nested_arrays(257), true},
        {nested_arrays(100'000), true},
        {"{\"a\":" + nested_arrays(255) + "}", false},
        {"{\"a\":" + nested_arrays(256) + "}", true},
        // Brackets inside texts are not nesting.
        {"[\"" + std::string(1000, '[') + "\"]", false},
    };
    for (const Case& c : cases) {
        if (c.refused) {
            // Only the first 40 characters label a failure, since one text is 200,000 characters
            // long.
            EXPECT_THROW(parse_untrusted_json(c.text), JsonTooDeepError) << c.text.substr(0, 40);
            EXPECT_THROW(parse_untrusted_ordered_json(c.text), JsonTooDeepError)
                << c.text.substr(0, 40);
        } else {
            EXPECT_NO_THROW(parse_untrusted_json(c.text)) << c.text.substr(0, 40);
        }
    }
    EXPECT_STREQ(JsonTooDeepError().what(), "JSON nested deeper than 256 levels");
}

TEST(UntrustedJson, RefusesTextThatIsNotOneValue) {
    for (const char* text : {"", "{", "[1,]", "1 2", "{\"a\" 1}", "nul"}) {
        EXPECT_THROW(parse_untrusted_json(text), UntrustedJsonError) << text;
    }
    EXPECT_EQ(parse_untrusted_json(" {\"b\": [1, 2.5, null]} "),
              json::parse(R"({"b":[1,2.5,null]})"));
}

TEST(UntrustedJson, RefusesAValueFollowedByAnythingButWhiteSpace) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL; without it the first text would shrink to {"a":1},
    // which is valid.
    const std::string refused[] = {
        "{\"a\":1}\0"s,
        "{\"a\":1}\0{\"a\":2}"s,
        "{\"a\":1} \0 trailing"s,
        "\0{\"a\":1}"s,
        "[\"x\0y\"]"s,
        "{\"a\":1} x",
        "{\"a\":1}{\"a\":2}",
        "[1] [2]",
        "{\"a\":1},",
    };
    for (const std::string& text : refused) {
        // Dumping the text as JSON escapes its NUL bytes, so the label stays readable.
        EXPECT_THROW(parse_untrusted_json(text), UntrustedJsonError) << json(text).dump();
        EXPECT_THROW(parse_untrusted_ordered_json(text), UntrustedJsonError) << json(text).dump();
    }
    // White space after the value, and an escaped NUL inside a text, are whole JSON.
    EXPECT_EQ(parse_untrusted_json("{\"a\":1} \r\n\t"), json::parse(R"({"a":1})"));
    EXPECT_EQ(parse_untrusted_json(R"(["x\u0000y"])"), json::array({"x\0y"s}));
}

TEST(UntrustedJson, ReportsEachKeyGivenTwiceByItsPointer) {
    struct Case {
        const char* text;
        std::vector<std::string> repeated;
    };
    // Pointers count array items from zero and write / as ~1 and ~ as ~0. Keys are compared within
    // one object: c appears in both p objects, but is reported once, for its repeat inside the
    // second.
    const Case cases[] = {
        {R"({"a":1,"b":2})", {}},
        {R"({"a":1,"a":2})", {"/a"}},
        {R"({"x":[{"k":1},{"k":1,"k":2}]})", {"/x/1/k"}},
        {R"({"a/b~":1,"a/b~":2})", {"/a~1b~0"}},
        {R"({"p":{"c":1},"p":{"c":2,"c":3}})", {"/p", "/p/c"}},
        {R"([1,[2,{"z":0,"z":0}]])", {"/1/1/z"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> repeated;
        parse_untrusted_json(c.text, &repeated);
        EXPECT_EQ(repeated, c.repeated) << c.text;
    }
    // The prefix is cut off and must end at a whole name, so "/argsx/y" is left out, as is "/args"
    // itself.
    EXPECT_EQ(pointers_under({"/args/payload/content", "/argsx/y", "/args", "/name"}, "/args"),
              std::vector<std::string>{"/payload/content"});
}

}  // namespace
}  // namespace tillora
