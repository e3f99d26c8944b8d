// Three weeks of a shop, kept day by day through the program's own commands and services, and
// read each evening as a bookkeeper reads the books: every screen's figures of every day so far,
// beside the same figures worked by hand from the receipts. A closed day must read the same on
// every later evening, every screen must show one figure for one meaning, and every stored
// amount must be in cents.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "db/query.h"
#include "services/reports/report_data.h"
#include "services/sales/credit_payment_service.h"
#include "services/sales/return_service.h"
#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "util/local_date.h"

namespace tillora {
namespace {

using testing::AppHarness;

double cents(double value) { return std::round(value * 100) / 100; }

bool in_cents(double value) { return std::fabs(value * 100 - std::round(value * 100)) < 1e-6; }

struct Product {
    std::int64_t id = 0;
    std::string name;
    double cost = 0;
    double price = 0;
};

struct SoldLine {
    std::int64_t item_id = 0;
    std::string name;
    double quantity = 0;
    double cost = 0;       // the item's cost price when it was sold
    double paid_unit = 0;  // a unit's price after the line and order discounts
};

struct Sold {
    std::int64_t id = 0;
    std::string method;
    double total = 0;
    double refunded = 0;
    double owed = 0;  // what a credit order still owes
    std::vector<SoldLine> lines;
    std::map<std::int64_t, double> returned;  // item id -> quantity brought back
};

// What a bookkeeper works out from the receipts of one day.
struct HandDay {
    double net = 0;
    double tax = 0;
    double cost = 0;
    double drawer_in = 0;
    double drawer_out = 0;
    double online_in = 0;
    double online_out = 0;
};

// A small deterministic generator, so that every run walks the same three weeks.
class Dice {
  public:
    int roll(int sides) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<std::uint64_t>(sides));
    }

  private:
    std::uint64_t m_state = 20261217;
};

class ShopWeeks {
  public:
    ShopWeeks() {
        m_products = {
            add("Bread", 60, 100), add("Cheese", 180, 287.17), add("Rusk", 12.5, 20),
            add("Cake", 300, 539.18), add("Milk", 3.1, 5.36), add("Eggs", 2.2, 3.78),
        };
        m_customer = harness.ok("customers_create",
                                {{"customer", {{"name", "Sana"}, {"phone", "03001234567"}}}})["id"];
    }

    AppHarness harness;
    std::map<std::string, HandDay> hand;
    std::vector<Sold> orders;
    double owed = 0;

    std::string date_of(int days_back) {
        auto connection = harness.pool().acquire();
        return db::fetch_one(*connection, "SELECT DATE(?1, ?2) as d",
                             {local_date_today(), "-" + std::to_string(days_back) + " days"},
                             [](const db::Row& row) { return row.text("d"); });
    }

    Product& product(int index) { return m_products[static_cast<size_t>(index)]; }

    void raise_cost(int index, double cost) {
        Product& item = product(index);
        harness.ok("items_update",
                   {{"id", item.id},
                    {"item",
                     {{"name", item.name}, {"category", "General"}, {"cost_price", cost},
                      {"selling_price", item.price}, {"unit_type", "piece"}}}});
        item.cost = cost;
    }

    // An order of these [product, quantity, line discount] lines.
    void sell(const std::string& date, const std::vector<std::tuple<int, double, double>>& lines,
              double percent, const json& taxes, const std::string& method) {
        json items = json::array();
        for (const auto& [index, quantity, discount] : lines) {
            json line = testing::order_line(product(index).id, quantity, product(index).price);
            line["item_discount"] = discount;
            items.push_back(line);
        }
        json head = {{"date", date}, {"items", items}, {"payment_method", method},
                     {"discount_percent", percent}, {"taxes", taxes}};
        if (method == "credit") head["customer_id"] = m_customer;
        const json created = harness.ok("orders_create", {{"orderData", head}});
        ASSERT_TRUE(created.is_object());
        const double subtotal = created["subtotal"];
        const double discount = created["discount_amount"];
        const double total = created["total_amount"];
        // The lines as stored, and as a receipt prints them, add up to the subtotal.
        const json stored =
            harness.ok("orders_get_with_items", {{"id", created["id"]}})["items"];
        double printed = 0;
        for (const json& line : stored) printed += line["total_amount"].get<double>();
        EXPECT_EQ(cents(printed), subtotal) << created.dump();

        HandDay& day = hand[date];
        day.net += subtotal - discount;
        day.tax += created["tax_amount"].get<double>();
        Sold sold{created["id"], method, total, 0, method == "credit" ? total : 0, {}, {}};
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& [index, quantity, line_discount] = lines[i];
            const double line_total = stored[i]["total_amount"];
            day.cost += quantity * product(index).cost;
            sold.lines.push_back({product(index).id, product(index).name, quantity,
                                  product(index).cost,
                                  line_total / quantity * (1 - percent / 100)});
        }
        if (method == "cash") day.drawer_in += total;
        if (method == "online") day.online_in += total;
        if (method == "credit") owed += total;
        orders.push_back(sold);
    }

    void sell_single(const std::string& date, int index, double quantity,
                     const std::string& method) {
        const json created = harness.ok(
            "sales_create", {{"entry",
                              {{"item_id", product(index).id}, {"date", date},
                               {"quantity", quantity}, {"selling_price", product(index).price},
                               {"payment_method", method}}}});
        const double total = created["total_amount"];
        EXPECT_TRUE(in_cents(total)) << created.dump();
        HandDay& day = hand[date];
        day.net += total;
        day.cost += quantity * product(index).cost;
        if (method == "cash") day.drawer_in += total;
        if (method == "online") day.online_in += total;
    }

    // Brings back `share` of every line still held, or all of it for a full return.
    void bring_back(const std::string& date, Sold& sold, bool full, double share) {
        db::CreateReturnInput input{sold.id, full ? "full" : "partial", "Seeded", std::nullopt, {}};
        std::vector<const SoldLine*> taken;
        for (const SoldLine& line : sold.lines) {
            const double left = line.quantity - sold.returned[line.item_id];
            const double quantity = full ? left : std::floor(left * share * 1000) / 1000;
            if (!(quantity > 0)) continue;
            input.items.push_back({line.item_id, line.name, quantity, line.paid_unit});
            taken.push_back(&line);
        }
        if (input.items.empty()) return;
        CreatedReturn created;
        {
            auto connection = harness.pool().acquire();
            db::Transaction transaction(*connection);
            created = record_return(*connection, input, date);
            transaction.commit();
        }
        double taxes = 0;
        for (const ReturnTaxLine& tax : created.taxes) taxes += tax.tax_amount;
        HandDay& day = hand[date];
        day.net -= created.total_amount - taxes;
        day.tax -= taxes;
        for (size_t i = 0; i < input.items.size(); ++i) {
            day.cost -= input.items[i].quantity * taken[i]->cost;
            sold.returned[input.items[i].item_id] += input.items[i].quantity;
        }
        sold.refunded += created.total_amount;
        EXPECT_LE(cents(sold.refunded), sold.total) << "order " << sold.id;
        if (full) {
            EXPECT_EQ(cents(sold.refunded), sold.total) << "order " << sold.id;
        }
        if (sold.method == "cash") day.drawer_out += created.cash_refund;
        if (sold.method == "online") day.online_out += created.cash_refund;
        if (sold.method == "credit") {
            const double settled = created.total_amount - created.cash_refund;
            owed -= settled;
            sold.owed = cents(sold.owed - settled);
            day.drawer_out += created.cash_refund;
        }
    }

    void pay(const std::string& date, Sold& sold, std::optional<double> amount) {
        auto connection = harness.pool().acquire();
        db::Transaction transaction(*connection);
        const CreditPayment payment =
            record_credit_payment(*connection, {sold.id, amount, std::nullopt}, date);
        transaction.commit();
        hand[date].drawer_in += payment.amount_paid;
        owed -= payment.amount_paid;
        sold.owed = cents(sold.owed - payment.amount_paid);
    }

    void cash_entry(const std::string& date, const std::string& type, double amount) {
        harness.ok("cash_create", {{"entry",
                                    {{"date", date}, {"type", type}, {"category", "Expenses"},
                                     {"amount", amount}, {"description", "Seeded entry"}}}});
        (type == "IN" ? hand[date].drawer_in : hand[date].drawer_out) += amount;
    }

  private:
    Product add(const std::string& name, double cost, double price) {
        return {testing::add_stocked_item(harness, name, cost, price, 100000), name, cost, price};
    }

    std::vector<Product> m_products;
    std::int64_t m_customer = 0;
};


// What each of the day's orders sold and how it was paid, as the report lists them; its state
// (returned since, notes of payments) is the order's now, not a figure of the day.
json sold_figures(const ReportData& orders) {
    json figures = json::array();
    for (const auto& order : orders) {
        figures.push_back({order["id"], order["payment_method"], order["subtotal"],
                           order["discount_amount"], order["tax_amount"], order["total_amount"]});
    }
    return json::parse(ReportData(figures).dump());
}

// Every figure of one past day as each screen and file shows it: the dashboard, its trend, the
// day's profit, the sales history's card (and its three payment cards), and the day report that
// the workbook, the PDF and the LAN route draw. Figures of "now" (stock, balances) are left out.
json day_book(ShopWeeks& shop, const std::string& date) {
    AppHarness& harness = shop.harness;
    json dashboard = harness.ok("dashboard_get_stats", {{"date", date}});
    dashboard.erase("low_stock_count");
    dashboard["cash"].erase("total_balance");
    dashboard["cash"].erase("online_balance");
    json trend;
    for (const json& day : harness.ok("dashboard_get_weekly_trend")) {
        if (day["date"] == date) trend = day;
    }
    json history = {{"all", harness.ok("sales_get_figures", {{"start", date}, {"end", date}})}};
    for (const char* method : {"cash", "online", "credit"}) {
        history[method] = harness.ok("sales_get_figures",
                                     {{"start", date}, {"end", date}, {"payment_method", method}});
    }
    const ReportData report = gather_day_report(harness.pool(), date);
    return {{"dashboard", dashboard},
            {"trend", trend},
            {"profit", harness.ok("sales_get_profit", {{"date", date}})},
            {"history", history},
            {"orders", harness.ok("orders_get_stats", {{"date", date}})},
            {"report", json::parse(ReportData(report["figures"]).dump())},
            {"report_orders", sold_figures(report["orders"])},
            {"report_returns", json::parse(ReportData(report["returns"]).dump())},
            {"report_cash", json::parse(ReportData(report["cash"]).dump())}};
}

// Where two screens show one figure of the day, they show the same; and it is the hand's.
void expect_agrees(const json& book, const HandDay& hand, const std::string& date) {
    const json& dashboard = book["dashboard"];
    const json& all = book["history"]["all"];
    const double net = all["net_sales"];
    EXPECT_EQ(net, cents(hand.net)) << date;
    EXPECT_EQ(all["tax_collected"].get<double>(), cents(hand.tax)) << date;
    EXPECT_EQ(all["cost_of_goods"].get<double>(), cents(hand.cost)) << date;
    EXPECT_EQ(all["gross_profit"].get<double>(), cents(cents(hand.net) - cents(hand.cost))) << date;
    EXPECT_EQ(dashboard["sales"]["total_amount"], net) << date;
    EXPECT_EQ(dashboard["sales"]["tax"], all["tax_collected"]) << date;
    EXPECT_EQ(dashboard["cost_of_goods"], all["cost_of_goods"]) << date;
    EXPECT_EQ(dashboard["profit"], all["gross_profit"]) << date;
    EXPECT_EQ(book["profit"]["total_revenue"], net) << date;
    EXPECT_EQ(book["profit"]["total_cost"], all["cost_of_goods"]) << date;
    EXPECT_EQ(book["profit"]["profit"], all["gross_profit"]) << date;
    EXPECT_EQ(book["orders"]["total_revenue"], net) << date;
    EXPECT_EQ(book["report"], all) << date;
    if (!book["trend"].is_null()) {
        EXPECT_EQ(book["trend"]["sales"], net) << date;
        EXPECT_EQ(book["trend"]["cost"], all["cost_of_goods"]) << date;
        EXPECT_EQ(book["trend"]["profit"], all["gross_profit"]) << date;
    }
    double by_method = 0;
    for (const char* method : {"cash", "online", "credit"})
        by_method += book["history"][method]["net_sales"].get<double>();
    EXPECT_EQ(cents(by_method), net) << date;
    EXPECT_EQ(dashboard["cash"]["today_in"].get<double>(), cents(hand.drawer_in)) << date;
    EXPECT_EQ(dashboard["cash"]["today_out"].get<double>(), cents(hand.drawer_out)) << date;
}

// Every money figure the tables hold, and every number in a cash-book text, in cents.
void expect_every_amount_in_cents(AppHarness& harness) {
    const char* const columns[][2] = {
        {"orders", "subtotal"},           {"orders", "discount_amount"},
        {"orders", "tax_amount"},         {"orders", "total_amount"},
        {"orders", "amount_owed"},        {"order_taxes", "tax_amount"},
        {"sales", "total_amount"},        {"returns", "total_amount"},
        {"return_items", "total_amount"}, {"cash_flow", "amount"},
        {"production", "total_cost"},
    };
    for (const auto& [table, column] : columns) {
        EXPECT_EQ(testing::count_of(harness,
                                    std::string("SELECT COUNT(*) FROM ") + table + " WHERE " +
                                        column + " IS NOT NULL AND ABS(" + column + " * 100 - " +
                                        "ROUND(" + column + " * 100)) > 1e-6"),
                  0)
            << table << "." << column;
    }
    auto connection = harness.pool().acquire();
    for (const std::string& text : db::fetch_all(
             *connection, "SELECT description FROM cash_flow WHERE description GLOB "
                          "'*[0-9].[0-9][0-9][0-9][0-9]*'",
             {}, [](const db::Row& row) { return row.text("description"); })) {
        ADD_FAILURE() << "binary noise in the cash book: " << text;
    }
}

TEST(ShopWeeks, EveryDayReadsTheSameOnEveryLaterEveningAndEveryScreenAgrees) {
    ShopWeeks shop;
    Dice dice;
    constexpr int k_days = 21;
    const json taxes[] = {json::array(),
                          json::array({{{"name", "GST"}, {"rate", 17}}}),
                          json::array({{{"name", "GST"}, {"rate", 17}},
                                       {{"name", "Levy"}, {"rate", 1.5}}})};
    const double quantities[] = {1, 2, 0.25, 0.333, 2.375, 1.125, 3};
    const char* const methods[] = {"cash", "online", "credit"};
    std::map<std::string, json> closed;  // date -> its book read on the evening it closed
    int changed = 0;
    for (int day = 0; day < k_days; ++day) {
        const std::string date = shop.date_of(k_days - 1 - day);
        if (day == 15) shop.raise_cost(0, 70);
        for (int order = 0; order < 7; ++order) {
            std::vector<std::tuple<int, double, double>> lines;
            for (int line = 0, count = 1 + dice.roll(3); line < count; ++line) {
                lines.emplace_back(dice.roll(6), quantities[dice.roll(7)],
                                   dice.roll(4) == 0 ? 10.0 : 0.0);
            }
            const double percent = dice.roll(5) == 0 ? 7.5 : 0.0;
            shop.sell(date, lines, percent, taxes[dice.roll(3)], methods[dice.roll(3)]);
        }
        shop.sell_single(date, 1, 1.125, methods[dice.roll(2)]);
        // Something bought on an earlier day comes back, in part or all of it.
        if (day > 0 && day % 2 == 0) {
            Sold& sold = shop.orders[static_cast<size_t>(dice.roll(static_cast<int>(shop.orders.size()) - 7))];
            shop.bring_back(date, sold, dice.roll(2) == 0, 0.5);
        }
        if (day > 2 && day % 3 == 0) {
            // A part payment leaves one cent owing, which a later full payment settles.
            for (Sold& sold : shop.orders) {
                if (sold.owed < 0.005) continue;
                const bool part = day % 2 == 1 && sold.owed > 0.02;
                shop.pay(date, sold, part ? std::optional<double>{cents(sold.owed - 0.01)}
                                          : std::optional<double>{});
                break;
            }
        }
        shop.cash_entry(date, day % 2 == 0 ? "OUT" : "IN", 150.25);
        // The evening: every day so far is read again, and each closed day must be as it was.
        for (const auto& [past, book] : closed) {
            const json now = day_book(shop, past);
            for (const auto& [screen, figures] : book.items()) {
                if (now[screen] != figures) {
                    ++changed;
                    ADD_FAILURE() << past << " " << screen << " changed on " << date << ": "
                                  << figures << " -> " << now[screen];
                }
            }
        }
        const json tonight = day_book(shop, date);
        expect_agrees(tonight, shop.hand[date], date);
        closed[date] = tonight;
        // The drawer, online money and what customers owe, over every day so far.
        double drawer = 0;
        double online = 0;
        for (const auto& [past, hand] : shop.hand) {
            drawer += hand.drawer_in - hand.drawer_out;
            online += hand.online_in - hand.online_out;
        }
        const json balance = shop.harness.ok("cash_get_balance");
        // Answered in cents, as every amount summed is one.
        EXPECT_EQ(balance["balance"].get<double>(), cents(drawer)) << date;
        EXPECT_EQ(balance["online_balance"].get<double>(), cents(online)) << date;
        EXPECT_EQ(shop.harness.ok("dashboard_get_stats", {{"date", date}})["cash"]["total_balance"],
                  balance["balance"])
            << date;
        EXPECT_EQ(shop.harness.ok("credit_get_total_balance")["total_credit"].get<double>(),
                  cents(shop.owed))
            << date;
    }
    EXPECT_EQ(changed, 0);
    expect_every_amount_in_cents(shop.harness);
    // The weeks held what they were meant to: returns of both kinds and credit payments on later
    // days than their sales.
    const auto count = [&](const char* sql) { return testing::count_of(shop.harness, sql); };
    EXPECT_GE(count("SELECT COUNT(*) FROM returns r JOIN orders o ON o.id = r.order_id WHERE "
                    "r.return_date > o.date AND r.return_type = 'full'"),
              2);
    EXPECT_GE(count("SELECT COUNT(*) FROM returns r JOIN orders o ON o.id = r.order_id WHERE "
                    "r.return_date > o.date AND r.return_type = 'partial'"),
              2);
    EXPECT_GE(count("SELECT COUNT(*) FROM cash_flow WHERE category = 'Credit Payment'"), 4);
}
}  // namespace
}  // namespace tillora
