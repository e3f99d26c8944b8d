// The book's figures of a small shop, worked by hand: orders with line and order discounts and
// one or two taxes, a single sale and a credit sale on one day, and on a later day a partial and
// a full return, a cost price raised and the credit paid.

#include "services/reports/book_figures.h"

#include <gtest/gtest.h>

#include <string>

#include "db/query.h"
#include "db/read_transaction.h"
#include "db/writes/return_writes.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"

namespace tillora {

// How a failing case prints its figures; found by gtest beside the type.
void PrintTo(const BookFigures& figures, std::ostream* out) {
    *out << book_figures_json(figures).dump();
}

namespace {

using testing::AppHarness;
using testing::order_line;
using testing::run_sql;

constexpr const char* k_sale_day = "2026-03-01";
constexpr const char* k_later_day = "2026-03-05";

BookFigures figures_of(AppHarness& harness, std::string_view start, std::string_view end,
                       const BookFilter& filter = {}) {
    auto connection = harness.pool().acquire();
    db::ReadTransaction snapshot(*connection);
    return book_figures(*connection, start, end, filter);
}

json line_with_discount(std::int64_t item, double quantity, double price, double percent) {
    json line = order_line(item, quantity, price);
    line["itemDiscount"] = percent;
    return line;
}

// A return of `quantity` of one item of the order, on the later day: the goods at their price
// after both discounts, and the tax on them.
void add_return(AppHarness& harness, std::int64_t order_id, std::int64_t item_id,
                std::string_view type, double quantity, double goods, double tax) {
    auto connection = harness.pool().acquire();
    db::Transaction transaction(*connection);
    const std::int64_t id = db::insert_return(
        *connection, {order_id, k_later_day, type, goods + tax, std::nullopt, std::nullopt});
    db::insert_return_item(*connection,
                           {id, item_id, "goods", quantity, goods / quantity, goods});
    transaction.commit();
}

// Bread (cost 400), Cake (cost 100) and Jam (cost 50) sold on the sale day:
//   A cash:    2 Bread at 1200 less 10 % (2160) + 1 Cake at 500 = 2660, less 10 % = 2394,
//              GST 17 % 406.98; cost 900
//   B online:  3 Jam at 300 = 900, GST 17 % 153 + levy 1.5 % 13.5 = 166.5; cost 150
//   C credit:  1 Cake at 500 to the one customer, GST 17 % 85; cost 100
//   a single sale of 2 Jam at 300 for cash: 600; cost 100
struct Shop {
    std::int64_t bread = 0, cake = 0, jam = 0;
    std::int64_t order_a = 0, order_b = 0, order_c = 0;

    explicit Shop(AppHarness& harness) {
        run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Asma', '0300')");
        bread = testing::add_stocked_item(harness, "Bread", 400, 1200, 100);
        cake = testing::add_stocked_item(harness, "Cake", 100, 500, 100);
        jam = testing::add_stocked_item(harness, "Jam", 50, 300, 100);
        const json gst = {{"name", "GST"}, {"rate", 17}};
        order_a = testing::place_order(
            harness, {line_with_discount(bread, 2, 1200, 10), order_line(cake, 1, 500)},
            {{"date", k_sale_day}, {"discount_percent", 10}, {"taxes", {gst}}});
        order_b = testing::place_order(
            harness, {order_line(jam, 3, 300)},
            {{"date", k_sale_day},
             {"payment_method", "online"},
             {"taxes", {gst, {{"name", "Levy"}, {"rate", 1.5}}}}});
        order_c = testing::place_order(harness, {order_line(cake, 1, 500)},
                                       {{"date", k_sale_day},
                                        {"customer_id", 1},
                                        {"payment_method", "credit"},
                                        {"taxes", {gst}}});
        harness.ok("sales_create", {{"entry",
                                     {{"item_id", jam},
                                      {"quantity", 2},
                                      {"date", k_sale_day},
                                      {"payment_method", "cash"}}}});
    }
};

constexpr BookFigures k_sale_day_figures{4394, 658.48, 1250, 3144};

TEST(BookFigures, ADayCountsWhatItsOrdersAndSingleSalesSoldWithoutTax) {
    AppHarness harness;
    Shop shop(harness);
    EXPECT_EQ(figures_of(harness, k_sale_day, k_sale_day), k_sale_day_figures);
    EXPECT_EQ(figures_of(harness, "2026-02-28", "2026-02-28"), BookFigures{});
}

TEST(BookFigures, ALaterReturnCountsOnItsOwnDayAtTheCostOfItsSale) {
    AppHarness harness;
    Shop shop(harness);
    // Each later change, and what the sale day must still read after it.
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"Bread's cost price raised to 450",
         [&] { run_sql(harness, "UPDATE items SET cost_price = 450 WHERE id = ?1", {shop.bread}); }},
        // 1 Bread: 1080 less 10 % = 972, GST 165.24.
        {"1 Bread of A returned",
         [&] {
             add_return(harness, shop.order_a, shop.bread, "partial", 1, 972, 165.24);
             run_sql(harness, "UPDATE orders SET status = 'partial_return' WHERE id = ?1",
                     {shop.order_a});
         }},
        {"all of B returned",
         [&] {
             add_return(harness, shop.order_b, shop.jam, "full", 3, 900, 166.5);
             run_sql(harness, "UPDATE orders SET status = 'returned' WHERE id = ?1",
                     {shop.order_b});
         }},
        {"C paid in full", [&] { harness.ok("credit_pay_full", {{"orderId", shop.order_c}}); }},
    };
    for (const auto& change : changes) {
        change.apply();
        EXPECT_EQ(figures_of(harness, k_sale_day, k_sale_day), k_sale_day_figures)
            << change.change;
    }
    // The returns at the cost they were sold at, 400 a Bread and 50 a Jam, not today's 450.
    EXPECT_EQ(figures_of(harness, k_later_day, k_later_day),
              (BookFigures{-1872, -331.74, -550, -1322}));
    EXPECT_EQ(figures_of(harness, k_sale_day, k_later_day), (BookFigures{2522, 326.74, 700, 1822}));
}

TEST(BookFigures, FiltersNarrowTheRangeToAMethodOrACustomer) {
    AppHarness harness;
    Shop shop(harness);
    add_return(harness, shop.order_a, shop.bread, "partial", 1, 972, 165.24);
    add_return(harness, shop.order_b, shop.jam, "full", 3, 900, 166.5);
    const struct {
        const char* label;
        BookFilter filter;
        BookFigures figures;
    } cases[] = {
        {"every sale", {}, {2522, 326.74, 700, 1822}},
        {"cash", {"cash", std::nullopt}, {2022, 241.74, 600, 1422}},
        {"online, all returned", {"online", std::nullopt}, {0, 0, 0, 0}},
        {"credit", {"credit", std::nullopt}, {500, 85, 100, 400}},
        {"a method written otherwise", {"Cash", std::nullopt}, {}},
        {"the customer", {std::nullopt, 1}, {500, 85, 100, 400}},
        {"walk-ins", {std::nullopt, k_walk_in_customer}, {2022, 241.74, 600, 1422}},
        {"another customer", {std::nullopt, 2}, {}},
        {"the customer paying cash", {"cash", 1}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figures_of(harness, k_sale_day, k_later_day, c.filter), c.figures) << c.label;
    }
}

// A single sale's edit keeps the cost its goods were sold at, unless it sells other goods or
// another quantity of them: those are sold at today's cost.
TEST(BookFigures, AnEditedSingleSaleKeepsItsCostUnlessItsGoodsChange) {
    AppHarness harness;
    const auto jam = testing::add_stocked_item(harness, "Jam", 50, 300, 100);
    const auto cake = testing::add_stocked_item(harness, "Cake", 100, 500, 100);
    const json sale = {
        {"item_id", jam}, {"quantity", 2}, {"date", k_sale_day}, {"payment_method", "cash"}};
    const std::int64_t id = harness.ok("sales_create", {{"entry", sale}})["id"];
    run_sql(harness, "UPDATE items SET cost_price = cost_price + 20");
    const struct {
        const char* edit;
        json entry;
        double cost_of_goods;
    } cases[] = {
        {"the price", {{"selling_price", 320}}, 100},
        {"the method and date", {{"payment_method", "online"}, {"date", k_later_day}}, 0},
        {"the quantity", {{"quantity", 3}}, 210},
        {"the item", {{"item_id", cake}, {"quantity", 3}}, 360},
    };
    for (const auto& c : cases) {
        json entry = sale;
        entry.update(c.entry);
        harness.ok("sales_update", {{"id", id}, {"entry", entry}});
        EXPECT_EQ(figures_of(harness, k_sale_day, k_sale_day).cost_of_goods, c.cost_of_goods)
            << c.edit;
    }
}

TEST(BookFigures, EachFigureIsRoundedToTheCent) {
    AppHarness harness;
    const auto tea = testing::add_stocked_item(harness, "Tea", 0.1, 0.1, 100);
    // Three lines of 0.1 sum to 0.30000000000000004 in binary.
    for (int i = 0; i < 3; ++i) {
        harness.ok("sales_create", {{"entry",
                                     {{"item_id", tea},
                                      {"quantity", 1},
                                      {"date", k_sale_day},
                                      {"payment_method", "cash"}}}});
    }
    const BookFigures figures = figures_of(harness, k_sale_day, k_sale_day);
    EXPECT_EQ(book_figures_json(figures).dump(),
              R"({"cost_of_goods":0.3,"gross_profit":0.0,"net_sales":0.3,"tax_collected":0.0})");
}

}  // namespace
}  // namespace tillora
