/*
 * Checks the year and month folder names made from a report's date text, and which texts are
 * refused.
 */
#include "services/gdrive/report_date_folders.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(ReportDateFolders, YearAndMonthOfTheReportDate) {
    struct Case {
        const char* date;
        const char* year;  // nullptr: refused
        const char* month;
    };
    // A time with an offset is filed by its UTC month: 23:30 on 31 March at -02:00 is 01:30 on 1
    // April, so "04", and 00:30 on 1 April at +01:00 is 23:30 on 31 March, so "03". A time without
    // a zone is refused, though a bare date is not.
    const Case cases[] = {
        {"2024-03-05", "2024", "03"},
        {"2024-3-5", "2024", "03"},
        {"2024-12-31", "2024", "12"},
        {"2024-03-31T23:30:00-02:00", "2024", "04"},
        {"2024-04-01 00:30:00.250+01:00", "2024", "03"},
        {"2024-03-05T10:00:00Z", "2024", "03"},
        {"2024-03-05t10:00:00utc", "2024", "03"},
        {"2024-03-05x", nullptr, nullptr},
        {"2024-02-30", nullptr, nullptr},
        {"2024-13-01", nullptr, nullptr},
        {"2024-03-05T10:00:00", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto folders = report_date_folders(c.date);
        if (!c.year) {
            EXPECT_FALSE(folders) << c.date;
            continue;
        }
        ASSERT_TRUE(folders) << c.date;
        EXPECT_EQ(folders->year, c.year) << c.date;
        EXPECT_EQ(folders->month, c.month) << c.date;
    }
}

}  // namespace
}  // namespace tillora
