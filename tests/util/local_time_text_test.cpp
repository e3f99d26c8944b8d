/*
 * Checks that utc_rfc3339 writes a UTC moment with a +00:00 offset and no more fraction digits
 * than needed.
 */
#include "util/local_time_text.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

using namespace std::chrono;

TEST(UtcRfc3339, WritesTheFewestFractionDigitsThatHoldTheMomentExactly) {
    const sys_seconds whole = sys_days{2025y / January / 5} + 9h + 3min + 7s;
    const struct {
        nanoseconds beyond;
        const char* text;
    } cases[] = {
        {0ns, "2025-01-05T09:03:07+00:00"},
        {123ms, "2025-01-05T09:03:07.123+00:00"},
        {120ms, "2025-01-05T09:03:07.120+00:00"},
        {123456us, "2025-01-05T09:03:07.123456+00:00"},
        {123456789ns, "2025-01-05T09:03:07.123456789+00:00"},
        {1ns, "2025-01-05T09:03:07.000000001+00:00"},
    };
    for (const auto& c : cases) {
        // The cast truncates to the system clock's tick, so the nanosecond cases need a clock that
        // counts nanoseconds.
        EXPECT_EQ(utc_rfc3339(time_point_cast<system_clock::duration>(whole + c.beyond)), c.text);
    }
}

}  // namespace
}  // namespace tillora
