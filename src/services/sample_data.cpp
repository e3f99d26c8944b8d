/*
 * Fills the database with about a month of made-up shop activity inside one transaction. A Seeder
 * runs its phases in a fixed order: catalogue and customers collect the ids that later phases draw
 * from, production raises stock, orders sell from a snapshot of it, and credit payments and
 * returns are first planned, then booked by date. The phases share one Generator, so adding,
 * dropping or moving a draw changes what is generated after it. Counts gather in one summary,
 * which is handed back once the transaction has committed.
 */
#include "services/sample_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/credit_orders.h"
#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/reads/return_reads.h"
#include "db/writes/cash_writes.h"
#include "db/writes/category_writes.h"
#include "db/writes/customer_writes.h"
#include "db/writes/item_writes.h"
#include "db/writes/order_writes.h"
#include "db/writes/production_writes.h"
#include "db/writes/stock_writes.h"
#include "services/sales/credit_payment_service.h"
#include "services/sales/order_pricing.h"
#include "services/sales/return_service.h"
#include "util/calendar_date.h"
#include "util/cents.h"

namespace tillora {
namespace {

// What the catalogue offers for insertion. An item already stored under the same name is used with
// its stored prices, not with these.
struct SampleItem {
    std::string_view name;
    std::string_view category;
    double cost_price;
    double selling_price;
    std::string_view unit;
};

struct SampleCustomer {
    std::string_view name;
    std::string_view phone;
    std::string_view address;
};

// Each category that k_items names is listed here, so its row has been offered before the item
// that refers to it.
constexpr std::array<std::string_view, 8> k_categories = {
    "Bread", "Cakes", "Pastries", "Cookies", "Beverages", "Dairy", "Snacks", "Supplies"};

// Names must stay distinct even when case is ignored, because add_catalogue reads each item back
// by its lower-cased name.
constexpr std::array<SampleItem, 35> k_items = {{
    {"White Bread Loaf", "Bread", 30, 50, "piece"},
    {"Whole Wheat Bread", "Bread", 35, 60, "piece"},
    {"Garlic Bread", "Bread", 40, 70, "piece"},
    {"French Baguette", "Bread", 45, 80, "piece"},
    {"Pita Bread Pack", "Bread", 25, 45, "pack"},
    {"Chocolate Cake", "Cakes", 250, 500, "piece"},
    {"Vanilla Cake", "Cakes", 200, 400, "piece"},
    {"Red Velvet Cake", "Cakes", 300, 600, "piece"},
    {"Cheesecake Slice", "Cakes", 80, 150, "piece"},
    {"Pound Cake", "Cakes", 120, 220, "piece"},
    {"Croissant", "Pastries", 30, 60, "piece"},
    {"Danish Pastry", "Pastries", 35, 65, "piece"},
    {"Cinnamon Roll", "Pastries", 40, 75, "piece"},
    {"Eclair", "Pastries", 45, 85, "piece"},
    {"Puff Pastry Box", "Pastries", 50, 100, "box"},
    {"Chocolate Chip Cookie", "Cookies", 15, 30, "piece"},
    {"Oatmeal Raisin Cookie", "Cookies", 15, 30, "piece"},
    {"Sugar Cookie Pack", "Cookies", 40, 80, "pack"},
    {"Brownie", "Cookies", 25, 50, "piece"},
    {"Macaron Box (6)", "Cookies", 100, 200, "box"},
    {"Fresh Orange Juice", "Beverages", 30, 60, "glass"},
    {"Iced Coffee", "Beverages", 25, 55, "glass"},
    {"Hot Chocolate", "Beverages", 20, 45, "cup"},
    {"Green Tea", "Beverages", 10, 30, "cup"},
    {"Fresh Milk 1L", "Dairy", 80, 120, "bottle"},
    {"Butter 200g", "Dairy", 100, 160, "piece"},
    {"Cream Cheese 250g", "Dairy", 120, 200, "piece"},
    {"Yogurt Cup", "Dairy", 25, 50, "cup"},
    {"Samosa (Pack of 6)", "Snacks", 40, 80, "pack"},
    {"Chicken Roll", "Snacks", 50, 100, "piece"},
    {"Veggie Sandwich", "Snacks", 35, 70, "piece"},
    {"Flour 10kg", "Supplies", 600, 750, "bag"},
    {"Sugar 5kg", "Supplies", 400, 500, "bag"},
    {"Baking Powder 500g", "Supplies", 150, 220, "piece"},
    {"Vanilla Extract 100ml", "Supplies", 200, 300, "bottle"},
}};

// Distinct, consecutive phone numbers: each customer is found again by its phone.
constexpr std::array<SampleCustomer, 20> k_customers = {{
    {"Ahmed Khan", "03001234501", "12 Garden Rd"},   {"Sara Ali", "03001234502", "45 Canal St"},
    {"Bilal Ahmed", "03001234503", "7 Mall Rd"},     {"Ayesha Malik", "03001234504", "88 Park Ave"},
    {"Usman Tariq", "03001234505", "23 Lake Rd"},    {"Fatima Noor", "03001234506", "5 Hill St"},
    {"Hamza Iqbal", "03001234507", "61 River Rd"},   {"Zainab Raza", "03001234508", "14 Market St"},
    {"Omar Farooq", "03001234509", "30 Station Rd"}, {"Hina Aslam", "03001234510", "9 College Ave"},
    {"Ali Hassan", "03001234511", "77 Church Rd"},   {"Maryam Yousaf", "03001234512", "52 Bank St"},
    {"Imran Qureshi", "03001234513", "3 Temple Rd"}, {"Nadia Hussain", "03001234514", "19 Mill Ln"},
    {"Kamran Shah", "03001234515", "40 Bridge St"},  {"Sana Javed", "03001234516", "66 Forest Ave"},
    {"Faisal Mehmood", "03001234517", "8 King Rd"},  {"Rabia Saleem", "03001234518", "25 Queen St"},
    {"Tariq Aziz", "03001234519", "90 Airport Rd"},  {"Amna Sheikh", "03001234520", "11 School Ln"},
}};

// Repeated entries weigh the draw: cash 1/2, online 1/3, credit 1/6.
constexpr std::array<std::string_view, 6> k_payment_methods = {"cash",   "cash",   "cash",
                                                               "online", "online", "credit"};
constexpr std::array<std::string_view, 4> k_return_reasons = {
    "Damaged", "Wrong item", "Customer changed mind", "Quality issue"};
constexpr std::array<std::string_view, 6> k_expense_categories = {
    "Rent", "Utilities", "Maintenance", "Transport", "Packaging", "Salary"};
constexpr std::array<std::string_view, 3> k_income_categories = {"Catering", "Wholesale",
                                                                 "Other Income"};

// A plain linear congruential generator: every draw is the new state, unmixed, so a seed fixes
// the whole run.
class Generator {
  public:
    explicit Generator(std::uint64_t seed) : m_state(seed) {}

    // Unsigned overflow wraps modulo 2^64, which the generator relies on. From state 0 the first
    // draw is 1 and the second 6364136223846793006.
    std::uint64_t draw() {
        m_state = m_state * 6364136223846793005ULL + 1;
        return m_state;
    }
    // Gives a position from 0 to n - 1; n must not be zero, so the lists drawn from have to be
    // filled first.
    size_t pick(size_t n) { return static_cast<size_t>(draw() % n); }
    // Both ends are included: between(8, 15) takes the draw modulo 8, so a draw of 21 leaves 5 and
    // gives 13. `high` must not be below `low`, since high = low - 1 would divide by zero.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(draw() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool one_in(std::uint64_t k) { return draw() % k == 0; }
    bool even() { return draw() % 2 == 0; }
    // Two chances in ten.
    bool discounted() { return draw() % 10 < 2; }

  private:
    std::uint64_t m_state;
};

// An item as the database holds it after the catalogue phase; orders and production take their
// prices from here.
struct StoredItem {
    std::int64_t id;
    double cost_price;
    double selling_price;
};

// What plan_returns needs to know of an order made in this run. The discount is kept because the
// refund for a unit depends on the order's discount as well as on the line's own total.
struct SeededOrder {
    std::int64_t id;
    std::string date;
    double discount_percent;
};

// The next position not yet in `taken`, starting at `position` and wrapping around.
size_t free_position(size_t position, const std::set<size_t>& taken, size_t count) {
    while (taken.count(position)) position = (position + 1) % count;
    // The loop ends only if some position is free, so `count` must be greater than the number of
    // taken positions. With 35 items and 33 and 34 taken, a start at 33 moves to 34 and wraps to
    // 0.
    return position;
}

// Credit is left out: a credit order gets no cash-book row when it is made, and its money is
// booked later by pay_credit.
bool pays_at_once(std::string_view method) { return method == "cash" || method == "online"; }

// Chosen when a payment is planned; the amount itself is worked out only when the payment is
// booked, from what is owed by then.
enum class CreditPaid { in_full, about_half };

// Holds the state of one seeding run. It works on the caller's connection and opens no transaction
// itself, so the caller decides whether the rows stay. The lists and the summary are never reset,
// so one object serves one run.
class Seeder {
  public:
    Seeder(db::Connection& connection, const SeedOptions& options)
        : m_db(connection), m_random(options.seed), m_today(options.today) {}

    // The order matters. Production and orders pick from m_items and m_customers, orders can sell
    // only what stock shows after production, and planning reads orders that are already stored.
    // Booking comes last because it works through m_later, which both planning steps fill.
    SeedSummary run() {
        add_catalogue();
        add_customers();
        add_production();
        add_orders();
        add_other_cash_entries();
        plan_credit_payments();
        plan_returns();
        book_later_days();
        return m_summary;
    }

  private:
    std::string date_days_ago(int days) const {
        return calendar_date_text(m_today - std::chrono::days(days));
    }

    // A day 1 to `most` days after `date`, never after today; none for a date of today or later,
    // which has no later day yet.
    std::optional<std::chrono::sys_days> later_day(const std::string& date, std::int64_t most) {
        const std::optional<std::chrono::sys_days> day = calendar_day(date);
        // Dates also come from orders that were stored before this run; one that cannot be read as
        // a calendar day gives no later day, and its order is skipped.
        if (!day) return std::nullopt;
        const std::int64_t days_left = (m_today - *day).count();
        if (days_left < 1) return std::nullopt;
        // The range shrinks near today: for an order 3 days old and `most` 5, the draw is from 1
        // to 3, so the result is today at the latest.
        return *day + std::chrono::days(m_random.between(1, std::min(most, days_left)));
    }

    // Counts the row as it writes it. Payments and refunds booked through the credit and return
    // services do not pass here, so their callers raise the count themselves.
    void add_cash_entry(const std::string& date, std::string_view type, std::string_view category,
                        double amount, const std::string& description,
                        std::string_view method = db::k_drawer_method) {
        db::insert_cash_flow(m_db, date, type, category, amount, description, method);
        ++m_summary.cash_entries;
    }

    // Inserts what is new and then collects every sample item, new or not, in m_items, so that a
    // second run over the same shop still has the full list to draw from.
    void add_catalogue() {
        for (std::string_view name : k_categories) {
            m_summary.categories += db::insert_category_if_new(m_db, name) ? 1 : 0;
        }
        for (const SampleItem& item : k_items) {
            db::ItemInput input;
            input.name = item.name;
            input.category = std::string(item.category);
            input.cost_price = item.cost_price;
            input.selling_price = item.selling_price;
            input.unit_type = item.unit;
            m_summary.items += db::insert_item_if_new(m_db, input) ? 1 : 0;
            // Read back rather than taken from the sample, since the item may have existed with
            // other prices. If White Bread Loaf is stored at 55, this run sells it at 55 and not
            // at 50.
            StoredItem stored =
                db::fetch_one(m_db,
                              "SELECT id, cost_price, selling_price FROM items WHERE LOWER(name) = "
                              "LOWER(?1) LIMIT 1",
                              {item.name}, [](const db::Row& row) {
                                  return StoredItem{row.integer("id"), row.real("cost_price"),
                                                    row.real("selling_price")};
                              });
            // Done for existing items too, so that each item in m_items has a stock row before
            // production adds to it and orders lower it.
            db::ensure_stock_row(m_db, stored.id);
            m_items.push_back(stored);
        }
    }

    void add_customers() {
        for (const SampleCustomer& customer : k_customers) {
            m_summary.customers +=
                db::insert_customer_if_new(m_db, customer.name, customer.phone, customer.address)
                    ? 1
                    : 0;
            // Looked up after the insert because the insert reports only whether a row was added,
            // and a customer who existed already is needed in the list as well.
            m_customers.push_back(db::fetch_one(
                m_db, "SELECT id FROM customers WHERE phone = ?1 LIMIT 1", {customer.phone},
                [](const db::Row& row) { return row.integer("id"); }));
        }
    }

    void add_production() {
        // Covers 31 days, today included, and so starts one day before the first orders, which
        // begin 29 days ago.
        for (int days = 30; days >= 0; --days) {
            const std::string date = date_days_ago(days);
            const std::int64_t batches = m_random.between(8, 15);
            // Started afresh each day: an item is produced at most once a day but can come up
            // again on the next.
            std::set<size_t> produced;
            // The size check stops the day once every item has been produced; without it
            // free_position would have no free position to find and would never return.
            for (std::int64_t batch = 0; batch < batches && produced.size() < m_items.size();
                 ++batch) {
                const size_t position =
                    free_position(m_random.pick(m_items.size()), produced, m_items.size());
                produced.insert(position);
                const double quantity = static_cast<double>(m_random.between(10, 80));
                const StoredItem& item = m_items[position];
                const std::optional<std::string> notes =
                    days == 0 ? std::optional<std::string>("Today's batch") : std::nullopt;
                // The batch's cost follows from the stored cost price: 20 units of an item that
                // costs 30 are recorded at 600.
                db::insert_production(m_db,
                                      {item.id, date, quantity, quantity * item.cost_price, notes});
                // The stock goes up together with the production row, as the order phase takes its
                // snapshot from the stock table.
                db::add_stock(m_db, item.id, quantity);
                ++m_summary.production;
            }
        }
    }

    // The lines of one order: each attempt tries a different item and yields a line only when
    // the snapshot shows at least one unit available.
    std::vector<OrderLine> order_lines() {
        // At most four positions are ever tried, far fewer than the 35 items, so free_position can
        // always find one.
        const std::int64_t attempts = m_random.between(1, 4);
        std::set<size_t> tried;
        std::vector<OrderLine> lines;
        for (std::int64_t attempt = 0; attempt < attempts; ++attempt) {
            const size_t position =
                free_position(m_random.pick(m_items.size()), tried, m_items.size());
            tried.insert(position);
            const StoredItem& item = m_items[position];
            auto available = m_stock.find(item.id);
            // The item stays in `tried`, so an order may end up with fewer lines than attempts, or
            // with none at all.
            if (available == m_stock.end() || available->second < 1.0) continue;
            const double wanted = static_cast<double>(m_random.between(1, 5));
            // Keeps the quantity whole and within stock: with 3.7 available and 5 wanted the line
            // gets 3. The check above has ensured at least one unit, so the lower bound of 1 never
            // oversells.
            const double quantity = std::max(std::min(wanted, std::floor(available->second)), 1.0);
            const double percent =
                m_random.discounted() ? static_cast<double>(m_random.between(5, 15)) : 0.0;
            // The line is sold at the stored price, so it is not marked as a custom price and
            // names no replaced one. The cost price travels with it to the sale row.
            lines.push_back({item.id, quantity, item.selling_price, percent, false, std::nullopt,
                             item.cost_price});
        }
        return lines;
    }

    // Draws one order and writes it in full: the order row, a sale row for each line, the stock
    // taken and, for cash or online, the cash-book row. All amounts come from the one price_order
    // result, so the rows agree with each other.
    void add_order(const std::string& date) {
        const std::vector<OrderLine> lines = order_lines();
        // Nothing has been written yet, so an order without lines leaves no trace and is not
        // counted.
        if (lines.empty()) return;
        const std::string_view method = k_payment_methods[m_random.pick(k_payment_methods.size())];
        std::optional<std::int64_t> customer;
        // A credit order must have a customer, as someone has to owe the money; about one in four
        // of the others gets one too. The draw for that is skipped for credit orders.
        if (method == "credit" || m_random.one_in(4))
            customer = m_customers[m_random.pick(m_customers.size())];

        const double percent =
            m_random.discounted() ? static_cast<double>(m_random.between(5, 10)) : 0.0;
        // Priced as the till prices a cart, so a sample order reads like a real one.
        const OrderTotals totals = price_order(lines, percent, {});
        const double total = totals.total_amount;

        // Inserted before its lines because each sale row carries the order's id.
        const std::int64_t order_id =
            db::insert_order(m_db, {date, customer, method, totals.subtotal, total,
                                    static_cast<std::int64_t>(lines.size()), std::nullopt, percent,
                                    totals.discount_amount, 0.0});
        // Days are worked through from the oldest to today, so this list runs from the oldest
        // order to the newest; plan_returns relies on that.
        m_orders.push_back({order_id, date, percent});

        for (size_t position = 0; position < lines.size(); ++position) {
            const OrderLine& line = lines[position];
            // No line discount is stored as an absent value and not as zero.
            const std::optional<double> item_discount =
                line.item_discount > 0 ? std::optional<double>(line.item_discount) : std::nullopt;
            // line_totals is read by position, so the lines must be stored in the same order in
            // which they were priced.
            db::insert_sale(m_db, {line.item_id, date, line.quantity, line.selling_price,
                                   totals.line_totals[position], method, std::nullopt, customer,
                                   order_id, item_discount, line.cost_price});
            db::lower_stock_row(m_db, line.item_id, line.quantity);
            // The snapshot is lowered along with the table because it is not read again; otherwise
            // later orders would go on selling units that are already gone.
            double& available = m_stock[line.item_id];
            available = std::max(available - line.quantity, 0.0);
        }
        // One row holds the total of the whole order after its discounts, not one row for each
        // line.
        if (pays_at_once(method))
            add_cash_entry(date, "IN", "Sales", total, fmt::format("Order #{} (Seeded)", order_id),
                           method);
        ++m_summary.orders;
    }

    void add_orders() {
        // Read once, after all production has been added, so it holds the whole run's output plus
        // whatever was in stock before. The map then stands in for the table while orders are
        // drawn.
        db::Query stock(m_db, "SELECT item_id, current_quantity FROM stock");
        while (stock.step())
            m_stock[stock.row().integer("item_id")] = stock.row().real("current_quantity");
        // Each of the 30 days up to today gets 5 to 15 tries; a try that finds no stock makes no
        // order.
        for (int days = 29; days >= 0; --days) {
            const std::string date = date_days_ago(days);
            const std::int64_t orders = m_random.between(5, 15);
            for (std::int64_t order = 0; order < orders; ++order) add_order(date);
        }
    }

    void add_other_cash_entries() {
        for (int days = 29; days >= 0; --days) {
            const std::string date = date_days_ago(days);
            // Expenses fall on about one day in three and other income on about one in five, drawn
            // separately, so a day may have both or neither.
            if (m_random.one_in(3)) {
                const std::string_view category =
                    k_expense_categories[m_random.pick(k_expense_categories.size())];
                const double amount = static_cast<double>(m_random.between(200, 5000));
                add_cash_entry(date, "OUT", category, amount, "Seeded expense entry");
            }
            if (m_random.one_in(5)) {
                const std::string_view category =
                    k_income_categories[m_random.pick(k_income_categories.size())];
                const double amount = static_cast<double>(m_random.between(500, 3000));
                add_cash_entry(date, "IN", category, amount, "Seeded income entry");
            }
        }
    }

    // The newest credit orders of the whole table, older runs' included, are paid through the
    // credit payments a till makes, 1 to 7 days after the order: about half of them in full, the
    // others about half of what they owe on the day.
    void plan_credit_payments() {
        struct CreditOrder {
            std::int64_t id;
            std::string date;
        };
        static const std::string sql =
            fmt::format("SELECT id, date FROM orders WHERE {} ORDER BY id DESC LIMIT 20",
                        db::k_owing_credit_order);
        // The list is fetched whole before anything is planned, and planning writes nothing, so
        // the selection cannot shift under the loop.
        const std::vector<CreditOrder> credit_orders =
            db::fetch_all(m_db, sql, {}, [](const db::Row& row) {
                return CreditOrder{row.integer("id"), row.text("date")};
            });
        for (const CreditOrder& order : credit_orders) {
            // Drawn before the day is known, so an order that is then skipped, such as one made
            // today, still uses up this draw.
            const CreditPaid paid = m_random.even() ? CreditPaid::in_full : CreditPaid::about_half;
            const std::optional<std::chrono::sys_days> day = later_day(order.date, 7);
            if (!day) continue;
            // Only the id and the choice are kept, both copied, since the list they come from is
            // gone when the payment is booked. The captured `this` stays valid because m_later
            // belongs to the same object.
            m_later.emplace(*day, [this, id = order.id, paid](const std::string& date) {
                pay_credit(id, paid, date);
            });
        }
    }

    // A return booked before the payment's day may have lowered what the order owes or taken it
    // all back; the payment is of what is owed then, and none when nothing is.
    void pay_credit(std::int64_t order_id, CreditPaid paid, const std::string& date) {
        static const std::string sql =
            fmt::format("SELECT {} AS owed FROM orders WHERE id = ?1 AND {}", db::k_owed,
                        db::k_owing_credit_order);
        const std::optional<double> owed =
            db::fetch_optional(m_db, sql, {order_id},
                               [](const db::Row& row) { return round_to_cents(row.real("owed")); });
        // The query also repeats the owing condition, so an order that no longer meets it gives no
        // row and gets no payment.
        if (!owed) return;
        if (paid == CreditPaid::in_full) {
            record_credit_payment(m_db, {order_id, std::nullopt, std::nullopt}, date);
        } else {
            const double half = round_to_cents(*owed / 2);
            // Guards the smallest debts. Half of 0.01 rounds to either 0.00 or 0.01: the first is
            // no payment and the second would pay in full, so neither is booked.
            if (!(half > 0 && half < *owed)) return;
            record_credit_payment(m_db, {order_id, half, std::nullopt}, date);
        }
        // Reached only when a payment was recorded; both early returns above leave the count as it
        // was.
        ++m_summary.cash_entries;
    }

    // Returns of the oldest orders through the return service's own checks and pricing, 1 to 5
    // days after the order: each line is refunded at what a unit of it was paid, as the return
    // dialog offers it. A full return takes back every line whole; a partial one half of the
    // first line.
    void plan_returns() {
        std::int64_t planned = 0;
        for (const SeededOrder& order : m_orders) {
            // Counts planned returns and not orders looked at, so an order that is skipped does
            // not use up one of the eight.
            if (planned >= 8) break;
            const std::vector<db::SoldLine> lines = db::read_sold_lines(m_db, order.id);
            if (lines.empty()) continue;
            const std::optional<std::chrono::sys_days> day = later_day(order.date, 5);
            // Orders made today have no later day and so are never returned in this run.
            if (!day) continue;
            const bool full = m_random.even();
            db::CreateReturnInput input{
                order.id,
                full ? "full" : "partial",
                std::string(k_return_reasons[m_random.pick(k_return_reasons.size())]),
                "Seeded return",
                {}};
            // A partial return looks at the first line alone. Half of 5 units is taken as 2, and
            // half of 1 unit, which rounds down to 0, is raised to 1 so that the return is not
            // empty.
            for (const db::SoldLine& line : full ? std::span(lines) : std::span(lines).first(1)) {
                input.items.push_back(
                    {line.item_id, line.item_name.value_or(fmt::format("Item {}", line.item_id)),
                     std::max(std::floor(full ? line.quantity : line.quantity / 2), 1.0),
                     paid_unit_price(line.total_amount, line.quantity, order.discount_percent)});
            }
            // The input is copied into the function, as the local one ends with this turn of the
            // loop. Nothing is recorded until book_later_days calls it with the chosen day.
            m_later.emplace(*day, [this, input](const std::string& date) {
                // A return adds to the cash entries only when money was handed back; it counts as
                // a return in either case.
                if (record_return(m_db, input, date).cash_refund > 0) ++m_summary.cash_entries;
                ++m_summary.returns;
            });
            ++planned;
        }
    }

    // In date order, so that each payment and return sees what the earlier days left owed; on
    // one day, in the order they were planned.
    void book_later_days() {
        // The multimap sorts by day and keeps equal days in insertion order. Since payments are
        // planned before returns, a payment is booked first when both fall on the same day.
        for (const auto& [day, book] : m_later) book(calendar_date_text(day));
    }

    db::Connection& m_db;
    Generator m_random;
    std::chrono::sys_days m_today;
    SeedSummary m_summary;
    // In the order of k_items; production and orders refer to items by position here, not by id.
    std::vector<StoredItem> m_items;
    std::vector<std::int64_t> m_customers;
    std::vector<SeededOrder> m_orders;
    std::map<std::int64_t, double> m_stock;  // item id -> quantity available to the order phase
    // The payments and returns of the days after their orders, booked once every order is in.
    std::multimap<std::chrono::sys_days, std::function<void(const std::string& date)>> m_later;
};

}  // namespace

// The commit is reached only if every phase has finished; an exception from any of them leaves the
// transaction uncommitted, and it is rolled back on the way out. The connection is declared first
// so that it outlives the transaction.
SeedSummary seed_sample_data(db::DbPool& pool, const SeedOptions& options) {
    db::PooledConnection connection = pool.acquire();
    db::Transaction transaction(*connection);
    SeedSummary summary = Seeder(*connection, options).run();
    transaction.commit();
    return summary;
}

}  // namespace tillora
