// The drawer's money apart from online money: where each kind of cash-book row puts its money,
// and the figures the cash balance, its LAN route and the dashboard give of the two.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/local_zone.h"
#include "support/order_fixture.h"
#include "util/local_date.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

// Running totals since the start of the test, not the effect of one step. The two outgoing sums
// are held as positive numbers and subtracted when a balance is worked out.
struct Figures {
    double drawer_in;
    double drawer_out;
    double online_in;
    double online_out;
};

// The unprefixed keys speak of the drawer alone: total_in leaves online money out. The whole
// object is compared, so a key added to or dropped from the command's answer fails the test too.
json balance_of(const Figures& f) {
    return json{{"balance", f.drawer_in - f.drawer_out},
                {"online_balance", f.online_in - f.online_out},
                {"online_in", f.online_in},
                {"online_out", f.online_out},
                {"total_in", f.drawer_in},
                {"total_out", f.drawer_out}};
}

// One set of figures can fill both the keys for today and the balances because each row of the
// test is dated today. With {30, 10, 45, 10} the drawer balance is 20 and the online balance 35.
json dashboard_cash_of(const Figures& f) {
    return json{{"online_balance", f.online_in - f.online_out},
                {"online_today_in", f.online_in},
                {"online_today_out", f.online_out},
                {"today_in", f.drawer_in},
                {"today_out", f.drawer_out},
                {"total_balance", f.drawer_in - f.drawer_out}};
}

// Newest means the highest id, whatever the row's date. The query expects cash_flow to hold a row,
// so a step has to run first.
std::string newest_method(AppHarness& harness) {
    auto connection = harness.pool().acquire();
    return db::fetch_one(*connection,
                         "SELECT payment_method FROM cash_flow ORDER BY id DESC LIMIT 1", {},
                         [](const db::Row& row) { return row.text("payment_method"); });
}

// Gives back one unit at 10, so a refund adds exactly 10 to the outgoing side of whichever place
// the order's money went.
json refund_of(std::int64_t order, std::int64_t item) {
    return {
        {"orderData",
         {{"order_id", order},
          {"return_type", "partial"},
          {"items",
           {{{"item_id", item}, {"item_name", "Bread"}, {"quantity", 1}, {"unit_price", 10}}}}}}};
}

// Each step writes one row; the figures are those of every step so far, all of today.
TEST(CashDrawer, OnlineMoneyIsCountedApartFromTheDrawer) {
    // Declared ahead of the harness and of the reading of today's date, so it is in place before
    // both and is destroyed after the harness.
    const testing::LocalZone utc("UTC");
    AppHarness harness;
    const std::string today = local_date_today();
    testing::run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Asma', '0300')");
    const std::int64_t bread = testing::add_stocked_item(harness, "Bread", 2, 10, 100);
    // Orders name customer 1, the row inserted above, so that insert must stay the first into
    // customers. The unit price is 10, which makes the amount ten times the quantity.
    const auto order = [&](const char* method, double quantity) {
        return testing::place_order(
            harness, {order_line(bread, quantity, 10)},
            {{"date", today}, {"payment_method", method}, {"customer_id", 1}});
    };
    // No price is sent, yet 1.5 units are expected to bring 15: the amount comes from the stored
    // item.
    const auto sale = [&](const char* method, double quantity) {
        return harness.ok("sales_create", {{"entry",
                                            {{"item_id", bread},
                                             {"date", today},
                                             {"quantity", quantity},
                                             {"payment_method", method}}}})["id"];
    };
    const auto manual = [&](const char* type, double amount) {
        harness.ok("cash_create",
                   {{"entry", {{"date", today}, {"type", type}, {"amount", amount}}}});
    };
    // Filled in by the steps through reference captures. The refund steps and the payment changes
    // at the end read these ids, so the steps that set them must run earlier.
    std::int64_t cash_order = 0;
    std::int64_t online_order = 0;
    json online_sale;
    struct Step {
        const char* label;
        std::function<void()> act;
        const char* method;  // of the row the step wrote
        Figures figures;
    };
    // Each row's figures build on the row above, so moving, adding or removing a step means
    // working out all the later ones again. The online sale, for instance, takes online_in from 30
    // to 45 and leaves the drawer at 30.
    const Step steps[] = {
        {"cash order", [&] { cash_order = order("cash", 2); }, "cash", {20, 0, 0, 0}},
        {"online order", [&] { online_order = order("online", 3); }, "online", {20, 0, 30, 0}},
        {"cash sale", [&] { sale("cash", 1); }, "cash", {30, 0, 30, 0}},
        {"online sale", [&] { online_sale = sale("online", 1.5); }, "online", {30, 0, 45, 0}},
        {"cash refund",
         [&] { harness.ok("returns_create", refund_of(cash_order, bread)); },
         "cash",
         {30, 10, 45, 0}},
        {"online refund",
         [&] { harness.ok("returns_create", refund_of(online_order, bread)); },
         "online",
         {30, 10, 45, 10}},
        {"credit payment",
         [&] {
             // The credit order is placed while the arguments are built, then paid in full. Its 10
             // arrives as drawer money, taking drawer_in from 30 to 40.
             harness.ok("credit_pay_full", {{"orderId", order("credit", 1)}});
         },
         "cash",
         {40, 10, 45, 10}},
        {"manual in", [&] { manual("IN", 5); }, "cash", {45, 10, 45, 10}},
        {"manual out", [&] { manual("OUT", 2.5); }, "cash", {45, 12.5, 45, 10}},
    };
    for (const Step& step : steps) {
        step.act();
        // Checks the row itself before the sums, so a failure shows whether the money was filed in
        // the wrong place or added up wrongly.
        EXPECT_EQ(newest_method(harness), step.method) << step.label;
        EXPECT_EQ(harness.ok("cash_get_balance"), balance_of(step.figures)) << step.label;
        EXPECT_EQ(harness.ok("dashboard_get_stats", {{"date", today}})["cash"],
                  dashboard_cash_of(step.figures))
            << step.label;
    }
    // The ledger keeps every row and says where its money is.
    const json ledger = harness.ok("cash_get_by_date", {{"date", today}});
    // Nine steps gave nine rows, so placing the credit order wrote none of its own; its payment
    // did. The assertion stops the test before an empty list could be indexed.
    ASSERT_EQ(ledger.size(), 9u);
    EXPECT_EQ(ledger[0]["payment_method"], "cash");

    // An order's row moves with its payment method; unpaid, it goes.
    harness.ok("orders_update_payment", {{"id", cash_order}, {"method", "online"}});
    // The order's 20 leaves the drawer (45 to 25) and joins the online money (45 to 65). Its
    // earlier refund of 10 stays in the drawer's outgoing sum, which is still 10 + 2.5.
    EXPECT_EQ(harness.ok("cash_get_balance"), balance_of({25, 12.5, 65, 10}));
    harness.ok("orders_update_payment", {{"id", online_order}, {"method", "credit"}});
    // The unpaid order takes its 30 out of online_in, 65 to 35, while the 10 refunded online
    // remains counted.
    EXPECT_EQ(harness.ok("cash_get_balance"), balance_of({25, 12.5, 35, 10}));
    harness.ok("orders_update_payment", {{"id", online_order}, {"method", "cash"}});
    EXPECT_EQ(newest_method(harness), "cash");
    // Paid again, now in cash, the same 30 comes back on the drawer's side: 25 to 55.
    EXPECT_EQ(harness.ok("cash_get_balance"), balance_of({55, 12.5, 35, 10}));
    // So does a single sale's.
    harness.ok("sales_update", {{"id", online_sale}, {"entry", {{"payment_method", "cash"}}}});
    // The sale of 1.5 units moves its 15 across, so the drawer goes from 55 to 70 and online from
    // 35 to 20.
    EXPECT_EQ(harness.ok("cash_get_balance"), balance_of({70, 12.5, 20, 10}));
}

}  // namespace
}  // namespace tillora
