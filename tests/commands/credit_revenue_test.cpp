// What a credit sale sold stays on the day it was sold, however it is paid or brought back later;
// what the customer owes is its own figure, and the cash book holds the money as it moves.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "db/query.h"
#include "services/reports/report_data.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/local_zone.h"
#include "support/order_fixture.h"
#include "util/local_date.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::LocalZone;
using testing::order_line;
using testing::run_sql;

// A day before and a day after the machine's: the payments of one test fall on three days.
constexpr const char* k_yesterday = "<-24>24";
constexpr const char* k_today = "UTC0";
constexpr const char* k_tomorrow = "<+24>-24";

std::string date_of(AppHarness& harness, const std::string& date, const char* shift) {
    auto connection = harness.pool().acquire();
    return db::fetch_one(*connection, "SELECT DATE(?1, ?2) as d", {date, shift},
                         [](const db::Row& row) { return row.text("d"); });
}

double round_cents(double value) { return std::round(value * 100) / 100; }

// Everything the revenue of `date` is shown by: the dashboard's figures and its trend, the
// sales history's orders and day figures, and the report data that the day's workbook, PDF and
// the LAN route draw. Payment labels are left out: a full payment makes the order a cash sale.
json sold_on(AppHarness& harness, const std::string& date) {
    json orders = json::array();
    for (const json& order : harness.ok("orders_get_by_date", {{"date", date}})) {
        orders.push_back({order["subtotal"], order["discount_amount"], order["tax_amount"],
                          order["total_amount"], order["status"]});
    }
    const ReportData report = gather_day_report(harness.pool(), date);
    json report_orders = json::array();
    for (const auto& order : report["orders"]) {
        report_orders.push_back({order["subtotal"], order["discount_amount"], order["tax_amount"],
                                 order["total_amount"], order["item_count"]});
    }
    json report_sales = json::array();
    for (const auto& sale : report["sales"]) {
        report_sales.push_back({sale["quantity"], sale["total_amount"]});
    }
    json trend_day;
    for (const json& day : harness.ok("dashboard_get_weekly_trend")) {
        if (day["date"] == date) trend_day = day;
    }
    // The cash book's balance is of every day, so it moves with each payment.
    json dashboard = harness.ok("dashboard_get_stats", {{"date", date}});
    dashboard["cash"].erase("total_balance");
    return {{"dashboard", dashboard},
            {"trend", trend_day},
            {"history", orders},
            {"history_figures", harness.ok("orders_get_stats", {{"date", date}})},
            {"report_orders", report_orders},
            {"report_sales", report_sales},
            {"report_cash", ReportData(report["cash"]).dump()}};
}

// Every credit figure of the shop's one customer: what each shows as owed, and how many orders.
struct Owed {
    double customer_balance;
    double total_balance;
    double summary;
    double customer_list;
    double order_owed;  // what the customer's credit list shows for the order
    std::int64_t credit_orders;
};

Owed owed_figures(AppHarness& harness) {
    const json balance = harness.ok("credit_get_customer_balance", {{"customerId", 1}});
    const json total = harness.ok("credit_get_total_balance");
    const json summary = harness.ok("credit_get_summary");
    const json customers = harness.ok("customers_get_all_with_stats");
    const json orders = harness.ok("credit_get_customer_orders", {{"customerId", 1}});
    double order_owed = 0;
    if (!orders.empty()) {
        const json& order = orders[0];
        order_owed = order["amount_owed"].is_null() ? order["total_amount"].get<double>()
                                                    : order["amount_owed"].get<double>();
    }
    return {balance["total_credit"],    total["total_credit"],
            summary["total_credit"],    customers[0]["credit_balance"],
            order_owed,                 balance["credit_count"]};
}

void expect_owed(AppHarness& harness, double owed, std::int64_t orders, const std::string& step) {
    const Owed figures = owed_figures(harness);
    EXPECT_NEAR(figures.customer_balance, owed, 1e-9) << step;
    EXPECT_NEAR(figures.total_balance, owed, 1e-9) << step;
    EXPECT_NEAR(figures.summary, owed, 1e-9) << step;
    EXPECT_NEAR(figures.customer_list, owed, 1e-9) << step;
    EXPECT_NEAR(figures.order_owed, orders > 0 ? owed : 0, 1e-9) << step;
    EXPECT_EQ(figures.credit_orders, orders) << step;
}

// One customer; Bread (cost 400) and Cake (cost 100). Answers the id of a credit order dated
// `date` of 2 Bread at 1200 and 1 Cake at 500, less 10 %, with GST 17 %: subtotal 2900,
// discount 290, tax 443.7, total 3053.7.
std::int64_t credit_sale(AppHarness& harness, const std::string& date) {
    run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Asma', '0300')");
    const auto bread = testing::add_stocked_item(harness, "Bread", 400, 1200, 100);
    const auto cake = testing::add_stocked_item(harness, "Cake", 100, 500, 100);
    return testing::place_order(harness, {order_line(bread, 2, 1200), order_line(cake, 1, 500)},
                                {{"date", date},
                                 {"customer_id", 1},
                                 {"payment_method", "credit"},
                                 {"discount_percent", 10},
                                 {"taxes", {{{"name", "GST"}, {"rate", 17}}}}});
}

TEST(CreditRevenue, PaymentsOnLaterDaysLeaveTheDayOfTheSaleAsItWas) {
    AppHarness harness;
    std::string sale_day;
    {
        const LocalZone zone(k_today);
        sale_day = date_of(harness, local_date_today(), "-3 days");
    }
    const std::int64_t id = credit_sale(harness, sale_day);
    json before;
    {
        const LocalZone zone(k_today);
        before = sold_on(harness, sale_day);
    }
    const json& order = before["report_orders"][0];
    EXPECT_EQ(order, json({2900.0, 290.0, 443.7, 3053.7, 2}));
    EXPECT_EQ(before["history_figures"]["total_revenue"], 2610.0);
    // The dashboard shows net sales, 2900 less 290, with the tax beside it.
    EXPECT_EQ(before["dashboard"]["sales"]["total_amount"], 2610.0);
    EXPECT_EQ(before["dashboard"]["sales"]["tax"], 443.7);
    expect_owed(harness, 3053.7, 1, "sold");

    struct Step {
        const char* zone;
        const char* command;
        double amount;
        double owed_after;
        std::int64_t credit_orders_after;  // an order that owes nothing is settled
    };
    const Step steps[] = {
        {k_yesterday, "credit_pay_partial", 1000, 2053.7, 1},
        {k_today, "credit_pay_partial", 500, 1553.7, 1},
        {k_tomorrow, "credit_pay_full", 1553.7, 0, 0},
    };
    std::vector<std::string> paid_days;
    for (const Step& step : steps) {
        const LocalZone zone(step.zone);
        json args = {{"orderId", id}};
        if (std::string(step.command) == "credit_pay_partial") args["amount"] = step.amount;
        const json paid = harness.ok(step.command, args);
        EXPECT_NEAR(paid["amount_paid"].get<double>(), step.amount, 1e-9) << step.zone;
        const std::string today = local_date_today();
        paid_days.push_back(today);

        const json after = sold_on(harness, sale_day);
        EXPECT_EQ(after, before) << step.zone << "\n" << after.dump() << "\n" << before.dump();
        const json& row = after["report_orders"][0];
        EXPECT_EQ(round_cents(row[0].get<double>() - row[1].get<double>() + row[2].get<double>()),
                  row[3].get<double>())
            << "the orders section adds up";
        expect_owed(harness, step.owed_after, step.credit_orders_after, step.zone);

        // The payment is money of the day it was paid, in the cash book and that day's report.
        const json cash = harness.ok("cash_get_by_date", {{"date", today}});
        ASSERT_EQ(cash.size(), 1u) << step.zone;
        EXPECT_EQ(cash[0]["category"], "Credit Payment");
        EXPECT_NEAR(cash[0]["amount"].get<double>(), step.amount, 1e-9);
        const ReportData day = gather_day_report(harness.pool(), today);
        EXPECT_EQ(day["orders"].size(), 0u) << "no sale on the day of the payment";
        EXPECT_EQ(day["cash"].size(), 1u);
    }
    EXPECT_EQ(paid_days.size(), 3u);
    EXPECT_NE(paid_days[0], paid_days[1]);
    EXPECT_NE(paid_days[1], paid_days[2]);
    const json balance = harness.ok("cash_get_balance");
    EXPECT_NEAR(balance["total_in"].get<double>(), 3053.7, 1e-9);
}

// A credit order of 2 Bread at 30 and 1 Cake at 40 (100 in all), part of it paid, then goods
// brought back: the refund first lowers what is owed, and only money paid beyond what the kept
// goods cost goes back in cash.
TEST(CreditRevenue, AReturnOfACreditOrderLowersTheDebtBeforeAnyCashGoesBack) {
    struct Case {
        const char* label;
        double paid;          // paid before the return; the whole 100 settles the order
        double bread_back;    // Bread brought back, at 30 each
        bool cake_back;       // the Cake (40) brought back too
        double refund;        // the return's value
        double owed_after;    // what the order owes after the return
        double cash_back;     // the cash book's refund row, 0 for none
        std::int64_t credit_orders_after;  // an order that owes nothing is settled
    };
    const Case cases[] = {
        {"unpaid, one Bread", 0, 1, false, 30, 70, 0, 1},
        {"half paid, one Bread", 50, 1, false, 30, 20, 0, 1},
        {"80 paid, one Bread", 80, 1, false, 30, 0, 10, 0},
        {"80 paid, both Bread", 80, 2, false, 60, 0, 40, 0},
        {"paid in full, one Bread", 100, 1, false, 30, 0, 30, 0},
        {"unpaid, everything", 0, 2, true, 100, 0, 0, 0},
        {"half paid, everything", 50, 2, true, 100, 0, 50, 0},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const LocalZone zone(k_today);
        run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Asma', '0300')");
        const auto bread = testing::add_stocked_item(harness, "Bread", 10, 30, 100);
        const auto cake = testing::add_stocked_item(harness, "Cake", 15, 40, 100);
        const std::string sale_day = date_of(harness, local_date_today(), "-2 days");
        const std::int64_t id = testing::place_order(
            harness, {order_line(bread, 2, 30), order_line(cake, 1, 40)},
            {{"date", sale_day}, {"customer_id", 1}, {"payment_method", "credit"}});
        if (c.paid >= 100) {
            harness.ok("credit_pay_full", {{"orderId", id}});
        } else if (c.paid > 0) {
            harness.ok("credit_pay_partial", {{"orderId", id}, {"amount", c.paid}});
        }
        const json sold = sold_on(harness, sale_day);

        json items = json::array();
        if (c.bread_back > 0) {
            items.push_back({{"item_id", bread},
                             {"item_name", "Bread"},
                             {"quantity", c.bread_back},
                             {"unit_price", 30}});
        }
        if (c.cake_back) {
            items.push_back(
                {{"item_id", cake}, {"item_name", "Cake"}, {"quantity", 1}, {"unit_price", 40}});
        }
        const bool everything = c.bread_back == 2 && c.cake_back;
        const json created =
            harness.ok("returns_create", {{"orderData",
                                           {{"order_id", id},
                                            {"return_type", everything ? "full" : "partial"},
                                            {"items", items}}}});
        EXPECT_EQ(created["total_amount"], c.refund) << c.label;

        const Owed owed = owed_figures(harness);
        EXPECT_NEAR(owed.customer_balance, c.owed_after, 1e-9) << c.label;
        EXPECT_NEAR(owed.total_balance, c.owed_after, 1e-9) << c.label;
        EXPECT_NEAR(owed.customer_list, c.owed_after, 1e-9) << c.label;
        EXPECT_EQ(owed.credit_orders, c.credit_orders_after) << c.label;

        const std::string today = local_date_today();
        std::vector<double> refunds;
        for (const json& row : harness.ok("cash_get_by_date", {{"date", today}})) {
            if (row["type"] == "OUT") refunds.push_back(row["amount"]);
        }
        if (c.cash_back > 0) {
            EXPECT_EQ(refunds, std::vector<double>{c.cash_back}) << c.label;
        } else {
            EXPECT_TRUE(refunds.empty()) << c.label;
        }
        const double paid_in = harness.ok("cash_get_balance")["total_in"];
        EXPECT_NEAR(paid_in, c.paid, 1e-9) << c.label;

        // The return's day shows the goods brought back and only the cash that went out; the
        // day of the sale keeps its orders as sold.
        const ReportData day = gather_day_report(harness.pool(), today);
        ASSERT_EQ(day["returns"].size(), 1u) << c.label;
        EXPECT_EQ(day["returns"][0]["total_amount"], c.refund) << c.label;
        double out = 0;
        for (const auto& row : day["cash"]) {
            if (row["type"] == "OUT") out += row["amount"].get<double>();
        }
        EXPECT_NEAR(out, c.cash_back, 1e-9) << c.label;
        const json summary =
            harness.ok("returns_get_summary", {{"startDate", today}, {"endDate", today}});
        EXPECT_EQ(summary["total_refunded"], c.refund) << c.label;
        EXPECT_EQ(sold_on(harness, sale_day)["report_orders"], sold["report_orders"]) << c.label;
    }
}

}  // namespace
}  // namespace tillora
