/*
 * Checks the JSON text written for real numbers, strings and whole values. The two append
 * functions are tested on their own; write_json is then tested on both json types, whose key order
 * differs. Numbers must match character for character, since the tests compare text.
 */
#include "util/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tillora {
namespace {

TEST(JsonWriter, WritesRealsInTheAnswerForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain digits run from 0.00001 up to below 1e16; beyond that an exponent is used, with a plus
    // sign when positive and no leading zeros. Whole numbers keep ".0" so they still read as
    // reals. JSON has no NaN or infinity, so those become null.
    const Case cases[] = {
        {5.0, "5.0"},
        {100.0, "100.0"},
        {0.1, "0.1"},
        {0.00001, "0.00001"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e16, "1e+16"},
        {2.5e20, "2.5e+20"},
        {1.5e-7, "1.5e-7"},
        {1e-6, "1e-6"},
        {-12.75, "-12.75"},
        {9999999999999998.0, "9999999999999998.0"},
        {123456.789, "123456.789"},
        {0.30000000000000004, "0.30000000000000004"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, because the function appends to what is there.
        std::string out;
        append_json_real(out, c.value);
        EXPECT_EQ(out, c.text) << "value " << c.text;
    }
}

TEST(JsonWriter, EscapesOnlyQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string text;
        const char* json;
    };
    // The byte 0xff can't occur in UTF-8, so it is replaced by U+FFFD, the bytes EF BF BD. Valid
    // non-ASCII text passes through unescaped.
    const Case cases[] = {
        {"line\nbreak \"quoted\"", R"("line\nbreak \"quoted\"")"},
        {"a\\b/c", R"("a\\b/c")"},
        {"\b\t\f\r", R"("\b\t\f\r")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"Ünïcødé ☕", "\"Ünïcødé ☕\""},
        {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
    };
    for (const Case& c : cases) {
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}

TEST(JsonWriter, WritesValueFormSortedAndTextFormInOrder) {
    // json sorts its keys, so the insertion order here is lost; ordered_json below keeps it. The
    // integer 3 gets no ".0", unlike the real 16.0.
    json value;
    value["rate"] = 16.0;
    value["id"] = 3;
    value["name"] = "GST";
    value["created_at"] = nullptr;
    EXPECT_EQ(write_json(value), R"({"created_at":null,"id":3,"name":"GST","rate":16.0})");

    ordered_json ordered;
    ordered["rate"] = 16.0;
    ordered["id"] = 3;
    ordered["list"] = ordered_json::array({true, false, -4});
    EXPECT_EQ(write_json(ordered), R"({"rate":16.0,"id":3,"list":[true,false,-4]})");
}

}  // namespace
}  // namespace tillora
