/*
 * Checks how parse_flag_value turns a JSON value into on, off or none. Each input is JSON source
 * that is parsed first, so the quoted and bare forms of 1 are different cases: a string and an
 * integer.
 */
#include "util/flag_value.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(FlagValue, ReadsBooleansNumbersAndWords) {
    struct Case {
        const char* input;
        Flag expected;
    };
    // The JSON type decides before the value does: integer 1 is on, but 1.0 is a real number and
    // gives none. Integers other than zero are on, even -3. Words match whole after trimming the
    // ends, so "1 1" gives none.
    const Case cases[] = {
        {"true", Flag::on},
        {"false", Flag::off},
        {"0", Flag::off},
        {"1", Flag::on},
        {"-3", Flag::on},
        {"9223372036854775807", Flag::on},
        {"18446744073709551615", Flag::on},    // beyond the signed range
        {"18446744073709551616", Flag::none},  // beyond 64 bits: read as a real number
        {"-9223372036854775808", Flag::on},
        {"0.5", Flag::none},
        {"1.0", Flag::none},
        {"0.0", Flag::none},
        {"1e3", Flag::none},
        {R"("1")", Flag::on},
        {R"("true")", Flag::on},
        {R"("  YeS ")", Flag::on},
        {R"("\tOn\n")", Flag::on},
        {R"("\u00a0TRUE\u3000")", Flag::on},  // Unicode white space is trimmed too
        {R"("0")", Flag::off},
        {R"("False")", Flag::off},
        {R"(" no")", Flag::off},
        {R"("OFF")", Flag::off},
        {R"("")", Flag::none},
        {R"("   ")", Flag::none},
        {R"("y")", Flag::none},
        {R"("enabled")", Flag::none},
        {R"("1 1")", Flag::none},
        {R"("\u0130")", Flag::none},  // only ASCII letters are lower-cased
        {"null", Flag::none},
        {"[]", Flag::none},
        {"[true]", Flag::none},
        {"{}", Flag::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_flag_value(json::parse(c.input)), c.expected) << c.input;
}

}  // namespace
}  // namespace tillora
