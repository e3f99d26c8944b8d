#include <gtest/gtest.h>

#include <string>

#include "db/query.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/local_zone.h"
#include "util/local_date.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::LocalZone;
using testing::run_sql;

// Bread (cost 2) and Milk (cost 5); Milk has no stock row. Order 1 on 03-01 sells 3 Bread for
// 30 less 3 with 4.59 tax; order 2 on 03-01 sells 1 Milk for 12 and is fully returned on 03-02
// (refund 12); a single sale of 2 Bread for 9 on 03-01; cash, production and a foreign cash type
// on 03-01. Each line carries the cost its goods were sold at.
void seed_day(AppHarness& harness) {
    run_sql(
        harness,
        "INSERT INTO items (name, category, cost_price, low_stock_threshold, created_at) VALUES "
        "('Bread', 'G', 2, 5, '2026-03-01 10:00:00'), ('Milk', 'G', 5, 0, "
        "'2026-02-01 10:00:00'), ('Old', 'G', 1, 99, '2026-03-01 11:00:00')");
    run_sql(harness, "UPDATE items SET status = 'inactive' WHERE name = 'Old'");
    run_sql(harness, "INSERT INTO stock (item_id, current_quantity) VALUES (1, 4), (3, 0)");
    run_sql(harness,
            "INSERT INTO orders (date, subtotal, discount_amount, tax_amount, total_amount, "
            "status) VALUES ('2026-03-01', 30, 3, 4.59, 31.59, 'completed'), ('2026-03-01', 12, 0, "
            "0, 12, 'returned'), ('2026-03-01', 0, 0, 0, 0, NULL)");
    run_sql(harness,
            "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, order_id, "
            "cost_price) VALUES (1, '2026-03-01', 3, 10, 30, 1, 2), (2, '2026-03-01', 1, 12, 12, "
            "2, 5), (1, '2026-03-01', 2, 4.5, 9, NULL, 2)");
    run_sql(harness,
            "INSERT INTO returns (order_id, return_date, total_amount) VALUES (2, '2026-03-02', "
            "12)");
    run_sql(harness,
            "INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, "
            "total_amount) VALUES (1, 2, 'Milk', 1, 12, 12)");
    run_sql(harness,
            "INSERT INTO production (item_id, date, quantity, total_cost) VALUES (1, "
            "'2026-03-01', 10, 20), (1, '2026-03-01', 5, 10)");
    run_sql(harness,
            "INSERT INTO cash_flow (date, type, amount) VALUES ('2026-03-01', 'IN', 40), "
            "('2026-03-01', 'OUT', 15), ('2026-02-01', 'IN', 100), ('2026-03-01', 'in', 7)");
    run_sql(harness,
            "INSERT INTO cash_flow (date, type, amount, payment_method) VALUES ('2026-03-01', "
            "'IN', 8, 'online'), ('2026-03-01', 'OUT', 3, 'online'), ('2026-02-01', 'IN', 50, "
            "'online')");
}

TEST(Dashboard, FiguresOfADay) {
    const LocalZone utc("UTC");
    AppHarness harness;
    seed_day(harness);
    // Net sales (30 - 3) + 12 + 0 + 9 = 48, tax 4.59; cost 5 * 2 + 1 * 5 = 15. Production is
    // a stock figure of its own and lowers no profit; the return counts on its own day.
    const json day = {
        {"cash",
         {{"online_balance", 55.0},
          {"online_today_in", 8.0},
          {"online_today_out", 3.0},
          {"today_in", 40.0},
          {"today_out", 15.0},
          {"total_balance", 125.0}}},
        {"cost_of_goods", 15.0},
        {"items_added", 2},
        {"low_stock_count", 2},
        {"production", {{"count", 2}, {"total_cost", 30.0}, {"total_quantity", 15.0}}},
        {"profit", 33.0},
        {"sales", {{"count", 3}, {"tax", 4.59}, {"total_amount", 48.0}, {"total_quantity", 6.0}}}};
    // A day without rows, or a text that is no date, keeps only the figures of every day.
    const json empty = {
        {"cash",
         {{"online_balance", 55.0},
          {"online_today_in", 0.0},
          {"online_today_out", 0.0},
          {"today_in", 0.0},
          {"today_out", 0.0},
          {"total_balance", 125.0}}},
        {"cost_of_goods", 0.0},
        {"items_added", 0},
        {"low_stock_count", 2},
        {"production", {{"count", 0}, {"total_cost", 0.0}, {"total_quantity", 0.0}}},
        {"profit", 0.0},
        {"sales", {{"count", 0}, {"tax", 0.0}, {"total_amount", 0.0}, {"total_quantity", 0.0}}}};
    // The day of the return loses its goods (12) at the cost they were sold at (5).
    json returned = empty;
    returned["cost_of_goods"] = -5.0;
    returned["profit"] = -7.0;
    returned["sales"]["total_amount"] = -12.0;
    returned["sales"]["total_quantity"] = -1.0;
    struct Case {
        const char* date;
        json answer;
    };
    const Case cases[] = {
        {"2026-03-01", day}, {"2026-03-02", returned}, {"2026-03-03", empty}, {"", empty},
        {"soon", empty}};
    for (const Case& c : cases) {
        EXPECT_EQ(harness.ok("dashboard_get_stats", {{"date", c.date}}), c.answer) << c.date;
    }
    EXPECT_EQ(harness.call("dashboard_get_stats", {{"date", "2026-03-01"}}).text,
              R"({"cash":{"online_balance":55.0,"online_today_in":8.0,"online_today_out":3.0,)"
              R"("today_in":40.0,"today_out":15.0,"total_balance":125.0},"cost_of_goods":15.0,)"
              R"("items_added":2,"low_stock_count":2,"production":{"count":2,"total_cost":30.0,)"
              R"("total_quantity":15.0},"profit":33.0,"sales":{"count":3,"tax":4.59,)"
              R"("total_amount":48.0,"total_quantity":6.0}})");
    EXPECT_EQ(harness.error("dashboard_get_stats", {{"date", 5}}),
              "invalid args `date` for command `dashboard_get_stats`: invalid type: integer `5`, "
              "expected a string");
}

// An item made in the evening UTC counts under the shop's local date.
TEST(Dashboard, ItemsAddedCountByTheLocalDate) {
    struct Case {
        const char* zone;
        const char* created_at;
        const char* local_day;
    };
    const Case cases[] = {
        {"<+05>-5", "2026-03-01 20:30:00", "2026-03-02"},
        {"<-07>7", "2026-03-02 03:00:00", "2026-03-01"},
        {"UTC", "2026-03-01 23:59:59", "2026-03-01"},
        {"<+14>-14", "2026-03-01 10:00:00", "2026-03-02"},
        {"<-12>12", "2026-03-02 11:59:59", "2026-03-01"},
        {"<+05>-5", "2026-03-01T20:30:00", "2026-03-02"},
        {"UTC", "2026-03-02", "2026-03-02"},
    };
    for (const Case& c : cases) {
        const LocalZone zone(c.zone);
        AppHarness harness;
        run_sql(harness, "INSERT INTO items (name, category, created_at) VALUES ('Tea', 'G', ?1)",
                {c.created_at});
        for (const char* date : {"2026-03-01", "2026-03-02"}) {
            const json stats = harness.ok("dashboard_get_stats", {{"date", date}});
            EXPECT_EQ(stats["items_added"], std::string(date) == c.local_day ? 1 : 0)
                << c.zone << " " << date;
        }
    }
}

std::string days_before(AppHarness& harness, const std::string& date, size_t days) {
    auto connection = harness.pool().acquire();
    return db::fetch_one(*connection, "SELECT DATE(?1, ?2) as d",
                         {date, "-" + std::to_string(days) + " days"},
                         [](const db::Row& row) { return row.text("d"); });
}

// Far east and far west of UTC at least one of the two local dates differs from the UTC date at
// any moment, so a trend counted in UTC days fails one of these.
TEST(Dashboard, TheTrendIsTheSevenLocalDaysEndingToday) {
    for (const char* zone_text : {"<+14>-14", "<-12>12"}) {
        const LocalZone zone(zone_text);
        AppHarness harness;
        const std::string today = local_date_today();
        run_sql(harness, "INSERT INTO items (name, category, cost_price) VALUES ('Tea', 'G', 3)");
        run_sql(harness,
                "INSERT INTO orders (date, subtotal, total_amount) VALUES (?1, 20, 20), (DATE(?1, "
                "'-3 days'), 50, 50), (DATE(?1, '-9 days'), 70, 70)",
                {today});
        run_sql(harness,
                "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, "
                "order_id, cost_price) VALUES (1, ?1, 2, 10, 20, 1, 3), (1, DATE(?1, '-3 days'), 5, "
                "10, 50, 2, 3), (1, DATE(?1, '-9 days'), 7, 10, 70, 3, 3)",
                {today});
        // Made today against the order of three days ago: it lowers today only.
        run_sql(harness,
                "INSERT INTO returns (order_id, return_date, total_amount) VALUES (2, ?1, 40)",
                {today});
        run_sql(harness,
                "INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, "
                "total_amount) VALUES (1, 1, 'Tea', 4, 10, 40)");
        const json trend = harness.ok("dashboard_get_weekly_trend");
        ASSERT_EQ(trend.size(), 7u) << zone_text;
        for (size_t i = 0; i < trend.size(); ++i) {
            const std::string date = days_before(harness, today, 6 - i);
            const double sales = i == 6 ? 20 - 40 : i == 3 ? 50 : 0;
            const double cost = i == 6 ? 6 - 12 : i == 3 ? 15 : 0;
            EXPECT_EQ(
                trend[i],
                json({{"cost", cost}, {"date", date}, {"profit", sales - cost}, {"sales", sales}}))
                << zone_text << " day " << i;
        }
    }
}

}  // namespace
}  // namespace tillora
