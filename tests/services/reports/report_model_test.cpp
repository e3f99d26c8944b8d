#include "services/reports/report_model.h"

#include <gtest/gtest.h>

#include "support/local_zone.h"

namespace tillora {
namespace {

// The database stamps its times in UTC and the report shows the shop's clock; a time a page wrote
// with its 'T' is local already and shows as written.
TEST(ReportTimeText, DatabaseStampsShowTheShopsClockAndPageTimesStayAsWritten) {
    const testing::LocalZone karachi("Asia/Karachi");
    struct Case {
        db::OptText stamp;
        const char* time;
    };
    const Case cases[] = {
        {"2026-12-17 05:00:00", "10:00"},
        {"2026-12-17 21:30:59", "02:30"},
        {"2026-12-17 05:00", "10:00"},
        {"2026-12-17T10:00:00", "10:00"},
        {"2026-12-17T05:00:00.000", "05:00"},
        {"", ""},
        {"05:00", ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report_time_text(c.stamp), c.time) << c.stamp.value_or("none");
    }
}

}  // namespace
}  // namespace tillora
