#include "services/reports/report_model.h"

#include <gtest/gtest.h>

#include <string>

#include "services/reports/report_stream.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/local_zone.h"
#include "support/order_fixture.h"
#include "util/local_date.h"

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

// Two orders of today with a discount and a tax, one of them on credit and partly brought back;
// every total below is worked by hand from these figures, not read from another output.
//   1 cash:   2 Bread at 12.50 + 1 Cake at 40 = 65, less 10 % = 58.50, GST 16 % 9.36: 67.86
//   2 credit: 3 Bread at 12.50 = 37.50, less 20 % = 30, GST 16 % 4.80: 34.80
//   return of 1 Bread of order 2 at the 10 it was paid: 10, GST 1.60: 11.60, all off the debt
// Bread costs 5 and Cake 15.
TEST(ReportModel, TotalsAndFiguresOfADayAreTheShopsOwn) {
    // Products and customers count by the day they were added, which the database stamps in UTC.
    const testing::LocalZone utc("UTC0");
    testing::AppHarness harness;
    const std::string today = local_date_today();
    testing::run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Asma', '0300')");
    const auto bread = testing::add_stocked_item(harness, "Bread", 5, 12.5, 100);
    const auto cake = testing::add_stocked_item(harness, "Cake", 15, 40, 100);
    const json gst = {{{"name", "GST"}, {"rate", 16}}};
    testing::place_order(
        harness, {testing::order_line(bread, 2, 12.5), testing::order_line(cake, 1, 40)},
        {{"date", today}, {"payment_method", "cash"}, {"discount_percent", 10}, {"taxes", gst}});
    const auto credit = testing::place_order(harness, {testing::order_line(bread, 3, 12.5)},
                                             {{"date", today},
                                              {"customer_id", 1},
                                              {"payment_method", "credit"},
                                              {"discount_percent", 20},
                                              {"taxes", gst}});
    harness.ok("returns_create", {{"orderData",
                                   {{"order_id", credit},
                                    {"return_type", "partial"},
                                    {"items",
                                     {{{"item_id", bread},
                                       {"item_name", "Bread"},
                                       {"quantity", 1},
                                       {"unit_price", 10}}}}}}});

    ReportStream stream(harness.pool(), {false, today, today});
    ReportModel model(stream);
    model.rows<ItemsSection>([](const auto&) {});
    model.rows<CustomersSection>([](const auto&) {});
    model.rows<ProductionSection>([](const auto&) {});
    model.rows<SalesSection>([](const auto&) {});
    model.rows<OrdersSection>([](const auto&) {});
    model.rows<ReturnsSection>([](const auto&) {});
    model.cash(CashSide::in, [](const auto&) {});
    model.cash(CashSide::out, [](const auto&) {});

    const ReportTotals& totals = model.totals();
    // Sums of binary fractions drift far below a cent.
    constexpr double drift = 1e-9;
    EXPECT_EQ(totals.items, 2u);
    EXPECT_EQ(totals.customers, 1u);
    EXPECT_EQ(totals.production.count, 0u);

    EXPECT_EQ(totals.sales.count, 3u);
    EXPECT_NEAR(totals.sales.quantity, 6, drift);
    EXPECT_NEAR(totals.sales.amount, 25 + 40 + 37.5, drift);
    EXPECT_EQ(totals.sales.cash.count, 2u);
    EXPECT_NEAR(totals.sales.cash.amount, 65, drift);
    EXPECT_EQ(totals.sales.credit.count, 1u);
    EXPECT_NEAR(totals.sales.credit.amount, 37.5, drift);
    EXPECT_EQ(totals.sales.online.count, 0u);

    EXPECT_EQ(totals.orders.count, 2u);
    EXPECT_NEAR(totals.orders.subtotal, 65 + 37.5, drift);
    EXPECT_NEAR(totals.orders.discount, 6.5 + 7.5, drift);
    EXPECT_NEAR(totals.orders.tax, 9.36 + 4.8, drift);
    EXPECT_NEAR(totals.orders.total, 67.86 + 34.8, drift);

    EXPECT_EQ(totals.returns.count, 1u);
    EXPECT_NEAR(totals.returns.subtotal, 10, drift);
    EXPECT_NEAR(totals.returns.tax, 1.6, drift);
    EXPECT_NEAR(totals.returns.refunded, 11.6, drift);

    // Only the cash order's takings reach the cash book: the credit refund lowered the debt.
    EXPECT_EQ(totals.cash_in.count, 1u);
    EXPECT_NEAR(totals.cash_in.amount, 67.86, drift);
    EXPECT_EQ(totals.cash_out.count, 0u);
    EXPECT_EQ(totals.cash_entries, 1u);
    EXPECT_NEAR(totals.drawer_net(), 67.86, drift);
    EXPECT_NEAR(totals.online_net(), 0, drift);

    // Net sales 58.50 + 30 - 10; tax 9.36 + 4.80 - 1.60; cost 5 Bread and a Cake, less a Bread.
    EXPECT_EQ(model.figures(), (BookFigures{78.5, 12.56, 35, 43.5}));
}

}  // namespace
}  // namespace tillora
