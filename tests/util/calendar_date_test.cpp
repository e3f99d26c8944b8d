/*
 * Checks that is_calendar_date accepts a text only when both its ten-character form and the day it
 * names are right.
 */
#include "util/calendar_date.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(CalendarDate, AcceptsOnlyRealDatesWrittenYyyyMmDd) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // 2000 is a leap year and 1900 is not, since a century must divide by 400. "+024-01-15" has
    // the right length and dashes, so each remaining place must be checked for a digit.
    const Case cases[] = {
        {"2024-01-15", true},
        {"2024-02-29", true},
        {"2000-02-29", true},
        {"0000-01-01", true},
        {"9999-12-31", true},
        {"2023-02-29", false},
        {"1900-02-29", false},
        {"2024-04-31", false},
        {"2024-00-10", false},
        {"2024-13-01", false},
        {"2024-01-00", false},
        {"20240115", false},
        {"2024-1-15", false},
        {"2024/01/15", false},
        {" 2024-01-15", false},
        {"2024-01-15T00", false},
        {"+024-01-15", false},
        {"2024-0a-15", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_calendar_date(c.text), c.accepted) << c.text;
}

}  // namespace
}  // namespace tillora
