/*
 * Checks the sample data generator and the commands that fill or empty a shop for developers. Most
 * tests seed an in-test shop with a fixed seed and a fixed day, then ask SQL questions whose
 * answer is a number of rows, usually the rows that break a rule. Others pass seeded rows through
 * the real commands and text builders, so that samples stay equal to what normal use would have
 * written. The last tests cover the switch that makes the developer commands available. The fixed
 * day is repeated as literal dates inside the SQL, so the two must change together.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <span>

#include "db/query.h"
#include "db/reads/cash_book_links.h"
#include "db/reads/order_reads.h"
#include "services/sales/cash_book_texts.h"
#include "services/sample_data.h"
#include "support/app_harness.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using namespace std::chrono;

// Answers the first column of the row as an integer, so it serves for MAX(id) or a plain id as
// well as for COUNT(*). The connection is held only for the length of the call.
std::int64_t count(db::DbPool& pool, std::string_view sql) {
    auto connection = pool.acquire();
    return db::fetch_one(*connection, sql, {},
                         [](const db::Row& row) { return row.integer_at(0); });
}

// Takes several statements separated by semicolons and runs them on one connection, which matters
// to a script that uses last_insert_rowid().
void run_sql(db::DbPool& pool, std::string_view sql) {
    auto connection = pool.acquire();
    connection->execute_script(sql);
}

// A count of rows a seeded shop shows: exactly `expected`, or some when it is -1.
struct CountCase {
    // Shown when the count is wrong, so it names the rows that the query looks for.
    std::string what;
    std::string sql;
    std::int64_t expected;
};

// The checks are EXPECT and not ASSERT, so one run reports each case that fails. Any negative
// expectation means at least one row, which keeps a rule from passing merely because the generator
// made nothing for it to apply to.
void expect_counts(db::DbPool& pool, std::span<const CountCase> cases) {
    for (const CountCase& c : cases) {
        const std::int64_t found = count(pool, c.sql);
        if (c.expected < 0) {
            EXPECT_GT(found, 0) << c.what;
        } else {
            EXPECT_EQ(found, c.expected) << c.what;
        }
    }
}

// The seed and the day 2024-06-15. The exact counts, and the dates 2024-05-16 and 2024-06-15 in
// the queries, follow from these two values.
const SeedOptions k_fixed{20240601, sys_days(year(2024) / 6 / 15)};

// Puts the seven counts into one value, so a single comparison covers the run and a failure prints
// them side by side.
json summary_json(const SeedSummary& s) {
    return {{"categories", s.categories}, {"items", s.items},   {"customers", s.customers},
            {"production", s.production}, {"orders", s.orders}, {"cashEntries", s.cash_entries},
            {"returns", s.returns}};
}

TEST(DevReset, EmptiesTheBusinessTablesAndRestoresFirstRunSettings) {
    testing::AppHarness harness(DeveloperTools::on);
    db::DbPool& pool = harness.pool();
    seed_sample_data(pool, k_fixed);
    // Fills what the reset must clear and also what it must leave. The permission row takes its
    // pin from last_insert_rowid(), so it has to follow the pin's insert directly on the same
    // connection.
    run_sql(
        pool,
        "UPDATE settings SET business_name = 'Shop', business_type = 'service', currency = 'USD', "
        "language = 'ar', theme_color = '#000000', credit_enabled = 0, onboarding_completed = 1, "
        "pin_hash = 'h', pin_enabled = 1, receipt_header = 'Head', receipt_footer = 'Foot', "
        "tax_enabled = 1, "
        "tax_name = 'GST', tax_rate = 17, google_drive_connected = 1 WHERE id = 1;"
        "INSERT INTO taxes (name, rate) VALUES ('GST', 17);"
        "INSERT INTO pins (name, pin_hash, is_admin) VALUES ('Admin', 'x', 1);"
        "INSERT INTO pin_permissions (pin_id, permission) VALUES (last_insert_rowid(), 'sales');"
        "INSERT INTO pin_failures (failed_at_ms) VALUES (1);");
    // Has to be read before the reset, since MAX(id) finds nothing in an emptied table. It is
    // compared at the end with the id of a newly added item.
    const std::int64_t last_item = count(pool, "SELECT MAX(id) FROM items");

    EXPECT_EQ(harness.ok("dev_reset_all_data"), json({{"success", true}}));

    // The taxes table is not in this list: the tax added above must survive, as the check after
    // the loop shows.
    for (const char* table : {"return_items", "returns", "order_taxes", "orders", "sales",
                              "production", "cash_flow", "stock", "reports", "items", "customers",
                              "categories", "pin_permissions", "pins", "pin_failures"}) {
        EXPECT_EQ(count(pool, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    EXPECT_EQ(count(pool, "SELECT COUNT(*) FROM taxes WHERE name = 'GST'"), 1);
    struct Case {
        // A piece of SQL joined to the WHERE clause for settings row 1. A count of 1 therefore
        // says both that the row is still there and that the setting has this value.
        const char* condition;
    };
    const Case cases[] = {
        {"business_name IS NULL"},
        {"bakery_name IS NULL"},
        {"business_type = 'retail'"},
        {"currency = 'PKR'"},
        {"language = 'en'"},
        {"theme_color = '#2563EB'"},
        {"auto_excel_generation = 1"},
        {"low_stock_alert = 1"},
        {"credit_enabled = 1"},
        {"onboarding_completed = 0"},
        {"pin_hash IS NULL"},
        {"pin_enabled = 0"},
        // kept
        {"receipt_header = 'Head'"},
        {"receipt_footer = 'Foot'"},
        {"tax_enabled = 1"},
        {"tax_name = 'GST'"},
        {"tax_rate = 17.0"},
        {"google_drive_connected = 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count(pool, std::string("SELECT COUNT(*) FROM settings WHERE id = 1 AND ") +
                                  c.condition),
                  1)
            << c.condition;
    }
    // Keys keep counting after the highest one ever used.
    run_sql(pool, "INSERT INTO items (name, category) VALUES ('After', 'X')");
    // The query gives the new item's id, not a number of rows. Numbering that began again would
    // give 1, which is below the old maximum of the seeded items.
    EXPECT_GT(count(pool, "SELECT id FROM items WHERE name = 'After'"), last_item);
}

// Nothing is seeded first, so the reset has to succeed with no business rows to remove, and it
// must not leave starter categories behind.
TEST(DevReset, AnEmptyDatabaseResetsToo) {
    testing::AppHarness harness(DeveloperTools::on);
    EXPECT_EQ(harness.ok("dev_reset_all_data"), json({{"success", true}}));
    EXPECT_EQ(count(harness.pool(), "SELECT COUNT(*) FROM categories"), 0);
}

TEST(SampleData, AFixedSeedGivesAFixedRunAndASecondRunReusesTheCatalogue) {
    testing::AppHarness harness;
    db::DbPool& pool = harness.pool();
    // These totals hold for this seed and day only. A change to the generator that alters what it
    // draws, or in which order, can change them without any rule being broken; the numbers then
    // need updating together.
    EXPECT_EQ(summary_json(seed_sample_data(pool, k_fixed)), json({{"categories", 8},
                                                                   {"items", 35},
                                                                   {"customers", 20},
                                                                   {"production", 385},
                                                                   {"orders", 287},
                                                                   {"cashEntries", 292},
                                                                   {"returns", 8}}));
    EXPECT_EQ(count(pool, "SELECT COUNT(*) FROM stock"), 35);
    // Another seed on the same day gives new production and orders, while the catalogue and
    // customers are found already present: the summary reports 0 new ones and the tables stay at
    // 35 and 20.
    const SeedSummary second = seed_sample_data(pool, {k_fixed.seed + 1, k_fixed.today});
    EXPECT_EQ(second.categories, 0);
    EXPECT_EQ(second.items, 0);
    EXPECT_EQ(second.customers, 0);
    EXPECT_GT(second.production, 0);
    EXPECT_GT(second.orders, 0);
    EXPECT_EQ(count(pool, "SELECT COUNT(*) FROM items"), 35);
    EXPECT_EQ(count(pool, "SELECT COUNT(*) FROM customers"), 20);
}

TEST(SampleData, KeepsTheShapesOfTheGeneratedActivity) {
    testing::AppHarness harness;
    db::DbPool& pool = harness.pool();
    const SeedSummary stats = seed_sample_data(pool, k_fixed);
    // Cases that expect 0 count the rows breaking a rule. The 31 production days run from 16 May
    // to 15 June, both included. IS NOT also catches rows of today with a null note, which <>
    // would pass over. A line of 3 at 50 with 10 percent off must total 3 * 50 * 0.9 = 135, within
    // 0.001. The last four cases compare the summary with whole tables, which works because this
    // shop was seeded once.
    const CountCase cases[] = {
        {"production days outside 8..15 rows",
         "SELECT COUNT(*) FROM (SELECT date, COUNT(*) AS n FROM production GROUP BY date HAVING n "
         "< 8 OR n > 15)",
         0},
        {"production days", "SELECT COUNT(DISTINCT date) FROM production", 31},
        {"an item produced twice a day",
         "SELECT COUNT(*) FROM (SELECT 1 FROM production GROUP BY date, item_id HAVING COUNT(*) > "
         "1)",
         0},
        {"notes outside today",
         "SELECT COUNT(*) FROM production WHERE notes IS NOT NULL AND date <> '2024-06-15'", 0},
        {"today's rows without the note",
         "SELECT COUNT(*) FROM production WHERE date = '2024-06-15' AND notes IS NOT 'Today''s "
         "batch'",
         0},
        {"first production day", "SELECT COUNT(*) FROM production WHERE date = '2024-05-16'", -1},
        {"negative stock", "SELECT COUNT(*) FROM stock WHERE current_quantity < 0", 0},
        {"item_count unlike the lines",
         "SELECT COUNT(*) FROM orders o WHERE item_count <> (SELECT COUNT(*) FROM sales s WHERE "
         "s.order_id = o.id)",
         0},
        {"orders whose subtotal is not their discounted lines' sum",
         "SELECT COUNT(*) FROM orders o WHERE notes IS NULL AND ABS(subtotal - (SELECT "
         "SUM(total_amount) FROM sales s WHERE s.order_id = o.id)) > 0.001",
         0},
        {"orders whose total is not their subtotal less the order discount",
         "SELECT COUNT(*) FROM orders WHERE notes IS NULL AND ABS(total_amount - (subtotal - "
         "discount_amount)) > 0.001",
         0},
        {"lines whose total is not their discounted price",
         "SELECT COUNT(*) FROM sales WHERE order_id IS NOT NULL AND ABS(total_amount - ROUND("
         "quantity * selling_price * (1 - COALESCE(item_discount, 0) / 100.0), 2)) > 0.001",
         0},
        {"orders with a line discount",
         "SELECT COUNT(DISTINCT order_id) FROM sales WHERE "
         "item_discount > 0",
         -1},
        {"orders with an order discount", "SELECT COUNT(*) FROM orders WHERE discount_amount > 0",
         -1},
        {"credit orders with a Sales entry",
         "SELECT COUNT(*) FROM cash_flow c JOIN orders o ON c.description = 'Order #' || o.id || ' "
         "(Seeded)' "
         "WHERE c.category = 'Sales' AND o.payment_method = 'credit'",
         0},
        {"partial returns of more than one line",
         "SELECT COUNT(*) FROM returns r WHERE return_type = 'partial' AND "
         "(SELECT COUNT(*) FROM return_items i WHERE i.return_id = r.id) <> 1",
         0},
        {"returns", "SELECT COUNT(*) FROM returns", stats.returns},
        {"orders", "SELECT COUNT(*) FROM orders", stats.orders},
        {"cash entries", "SELECT COUNT(*) FROM cash_flow", stats.cash_entries},
        {"production rows", "SELECT COUNT(*) FROM production", stats.production},
    };
    expect_counts(pool, cases);
    EXPECT_LE(stats.returns, 8);
}

// Over several runs on one shop, each on its own orders; refunds are compared at the cent, as
// they are booked.
TEST(SampleData, NoOrderIsRefundedMoreThanItTook) {
    testing::AppHarness harness;
    db::DbPool& pool = harness.pool();
    // Each run adds orders and returns to the same shop, all with the same day as today, so more
    // seeds give more refunds to examine.
    for (std::uint64_t seed : {k_fixed.seed, k_fixed.seed + 1, std::uint64_t{7}, std::uint64_t{1}})
        seed_sample_data(pool, {seed, k_fixed.today});
    // The first seed alone makes 8 returns, so a larger count shows that later runs added some
    // too.
    EXPECT_GT(count(pool, "SELECT COUNT(*) FROM returns"), 8);
    auto connection = pool.acquire();
    // Returns of one order are added together before comparing. For an order of 50, refunds of 30
    // and 25 each fit, but their sum of 55 would list it. Orders without returns drop out in the
    // join.
    const auto over = db::fetch_all(
        *connection,
        "SELECT o.id, o.total_amount, SUM(r.total_amount) AS refunded FROM orders o JOIN returns r "
        "ON r.order_id = o.id GROUP BY o.id HAVING ROUND(refunded, 2) > ROUND(o.total_amount, 2)",
        {}, [](const db::Row& row) {
            return fmt::format("order {}: {} refunded of {}", row.integer("id"),
                               row.real("refunded"), row.real("total_amount"));
        });
    // Comparing with an empty list, instead of checking a count, makes a failure print each order
    // with its two sums.
    EXPECT_EQ(over, std::vector<std::string>{});
}

// Each seeded return, taken away and asked again of the returns command with the same lines, is
// accepted and priced as it was stored.
TEST(SampleData, ItsReturnsAreTheOnesTheReturnCommandMakes) {
    testing::AppHarness harness;
    db::DbPool& pool = harness.pool();
    seed_sample_data(pool, k_fixed);
    struct Seeded {
        std::int64_t id;
        std::int64_t order_id;
        std::string type;
        double total;
    };
    // The whole list is read before the loop begins, because the loop deletes these returns and
    // has the command create new ones in the same table.
    const auto seeded = db::fetch_all(
        *pool.acquire(), "SELECT id, order_id, return_type, total_amount FROM returns ORDER BY id",
        {}, [](const db::Row& row) {
            return Seeded{row.integer("id"), row.integer("order_id"), row.text("return_type"),
                          row.real("total_amount")};
        });
    ASSERT_EQ(seeded.size(), 8u);
    const std::string lines_sql =
        "SELECT item_id, item_name, quantity, unit_price, total_amount FROM return_items WHERE "
        "return_id = ?1 ORDER BY id";
    // Used for the stored lines and again for the remade ones. The line ids are not selected, as
    // they may differ, but they set the order, so the two lists can be compared item by item.
    auto lines_of = [&](std::int64_t return_id) {
        return db::fetch_all(*pool.acquire(), lines_sql, {return_id}, [](const db::Row& row) {
            return json{{"item_id", row.integer("item_id")},
                        {"item_name", row.text("item_name")},
                        {"quantity", row.real("quantity")},
                        {"unit_price", row.real("unit_price")},
                        {"total_amount", row.real("total_amount")}};
        });
    };
    for (const Seeded& entry : seeded) {
        // Read before the delete below, as this copy is the only record of what the seeded return
        // held.
        const std::vector<json> lines = lines_of(entry.id);
        json items = json::array();
        // The line is copied on purpose. Erasing the total from the copy makes the command work
        // out the price itself, while the original keeps its total for the comparison at the end.
        for (json line : lines) {
            line.erase("total_amount");
            items.push_back(line);
        }
        // The old return has to go before the command is asked, or its quantities would already
        // stand against the order. Its lines are deleted first because they refer to it.
        run_sql(pool, fmt::format("DELETE FROM return_items WHERE return_id = {0}; DELETE FROM "
                                  "returns WHERE id = {0}",
                                  entry.id));
        const json made = harness.ok(
            "returns_create",
            {{"orderData",
              {{"order_id", entry.order_id}, {"return_type", entry.type}, {"items", items}}}});
        ASSERT_TRUE(made.is_object()) << "return " << entry.id;
        // Compared exactly, with no tolerance: the generator and the command must round to the
        // same double.
        EXPECT_EQ(made["total_amount"].get<double>(), entry.total) << "return " << entry.id;
        EXPECT_EQ(lines_of(made["id"].get<std::int64_t>()), lines) << "return " << entry.id;
    }
}

// What a credit payment row is tied to: the one order its text names.
constexpr std::string_view k_payment_of_order =
    "c.category = 'Credit Payment' AND c.description LIKE '%credit payment for Order #' || o.id "
    "|| ':%'";

// Over several runs on one shop, so that payments also fall on older runs' orders and some
// returns on credit orders.
TEST(SampleData, BooksReturnsAndCreditPaymentsOnLaterDaysAtTheCent) {
    testing::AppHarness harness;
    db::DbPool& pool = harness.pool();
    for (std::uint64_t seed : {k_fixed.seed, k_fixed.seed + 1, std::uint64_t{7}, std::uint64_t{1}})
        seed_sample_data(pool, {seed, k_fixed.today});
    // The pattern needs a colon after the order number, so order 1 does not match a text about
    // order 12. LIKE ignores the case of ASCII letters in SQLite, so it finds both "Credit
    // payment" and "Partial credit payment". The text ends without a semicolon because the cases
    // below nest it as a subquery.
    const std::string payments = fmt::format(
        "SELECT c.*, o.id AS order_id, o.date AS order_date FROM cash_flow c JOIN orders o ON {}",
        k_payment_of_order);
    // Each credit order's total less its payments and less what its returns took off what it
    // owed (their refunds less what went back in cash).
    const std::string owed_by_its_books = fmt::format(
        "o.total_amount - (SELECT COALESCE(SUM(c.amount), 0) FROM cash_flow c WHERE {}) - (SELECT "
        "COALESCE(SUM(r.total_amount), 0) FROM returns r WHERE r.order_id = o.id) + (SELECT "
        "COALESCE(SUM(c.amount), 0) FROM cash_flow c WHERE c.category = 'Sales Return' AND "
        "c.description LIKE 'Refund for Order #' || o.id || ' (%')",
        k_payment_of_order);
    // Returns must fall 1 to 5 days after their order and credit payments 1 to 7 days after,
    // neither later than today. The dates are year-month-day texts, so comparing them as text
    // follows the calendar. GLOB heeds case and matches from the start, which separates payments
    // in full from part payments. A null amount_owed is read as the whole total still being owed.
    const CountCase cases[] = {
        {"returns on their order's day or before",
         "SELECT COUNT(*) FROM returns r JOIN orders o ON o.id = r.order_id WHERE r.return_date "
         "<= o.date",
         0},
        {"returns more than 5 days after their order",
         "SELECT COUNT(*) FROM returns r JOIN orders o ON o.id = r.order_id WHERE "
         "julianday(r.return_date) - julianday(o.date) > 5",
         0},
        {"returns after today", "SELECT COUNT(*) FROM returns WHERE return_date > '2024-06-15'", 0},
        {"refund rows off their return's day",
         "SELECT COUNT(*) FROM cash_flow c WHERE c.category = 'Sales Return' AND NOT EXISTS "
         "(SELECT 1 FROM returns r WHERE c.description LIKE 'Refund for Order #' || r.order_id || "
         "' (%' AND r.return_date = c.date)",
         0},
        {"returns on credit orders",
         "SELECT COUNT(*) FROM returns r JOIN orders o ON o.id = r.order_id WHERE "
         "o.payment_method = 'credit'",
         -1},
        {"credit payments", "SELECT COUNT(*) FROM cash_flow WHERE category = 'Credit Payment'", -1},
        {"credit payments tied to no order or to two",
         fmt::format("SELECT COUNT(*) FROM cash_flow c WHERE c.category = 'Credit Payment' AND "
                     "(SELECT COUNT(*) FROM orders o WHERE {}) <> 1",
                     k_payment_of_order),
         0},
        {"credit payments on their order's day or before",
         fmt::format("SELECT COUNT(*) FROM ({}) WHERE date <= order_date", payments), 0},
        {"credit payments more than 7 days after their order",
         fmt::format("SELECT COUNT(*) FROM ({}) WHERE julianday(date) - julianday(order_date) > 7",
                     payments),
         0},
        {"credit payments after today",
         fmt::format("SELECT COUNT(*) FROM ({}) WHERE date > '2024-06-15'", payments), 0},
        {"credit payments not in the drawer",
         fmt::format("SELECT COUNT(*) FROM ({}) WHERE payment_method <> 'cash'", payments), 0},
        {"payments in full",
         fmt::format("SELECT COUNT(*) FROM ({}) WHERE description GLOB 'Credit payment*'",
                     payments),
         -1},
        {"part payments",
         fmt::format("SELECT COUNT(*) FROM ({}) WHERE description GLOB 'Partial credit payment*'",
                     payments),
         -1},
        {"credit orders owing other than their payments and returns leave",
         fmt::format("SELECT COUNT(*) FROM orders o WHERE payment_method = 'credit' AND "
                     "ABS(COALESCE(amount_owed, total_amount) - ({})) > 0.001",
                     owed_by_its_books),
         0},
    };
    expect_counts(pool, cases);

    struct Amount {
        const char* table;
        const char* column;
    };
    // A returned line's unit price is left out: it is what a unit was paid, to the bit, as the
    // return dialog offers it and the return's check compares it.
    const Amount amounts[] = {
        {"orders", "subtotal"},           {"orders", "total_amount"}, {"orders", "discount_amount"},
        {"orders", "tax_amount"},         {"orders", "amount_owed"},  {"sales", "selling_price"},
        {"sales", "total_amount"},        {"sales", "cost_price"},    {"returns", "total_amount"},
        {"return_items", "total_amount"}, {"cash_flow", "amount"},
    };
    // An amount is at the cent when a hundred times it is a whole number, allowing for
    // floating-point noise. 12.34 gives 1234 and passes; 12.345 gives 1234.5, which is 0.5 from a
    // whole number and is counted. Table and column names cannot be bound as parameters, so they
    // are formatted into the query.
    for (const Amount& a : amounts) {
        EXPECT_EQ(count(pool, fmt::format("SELECT COUNT(*) FROM {0} WHERE {1} IS NOT NULL AND "
                                          "ABS({1} * 100 - ROUND({1} * 100)) >= 1e-6",
                                          a.table, a.column)),
                  0)
            << a.table << "." << a.column;
    }

    // Adds up what the rows say is owed over the credit orders and holds it against the total that
    // the command reports. The small tolerance is for sums of doubles that may be added in a
    // different order.
    const double balance = db::fetch_one(
        *pool.acquire(),
        fmt::format("SELECT SUM({}) AS balance FROM orders o WHERE payment_method = 'credit'",
                    owed_by_its_books),
        {}, [](const db::Row& row) { return row.real("balance"); });
    EXPECT_NEAR(harness.ok("credit_get_total_balance")["total_credit"].get<double>(), balance,
                1e-6);

    // Each payment's text is the one a till's payment writes of its order.
    struct Payment {
        std::int64_t order_id;
        std::string description;
    };
    auto connection = pool.acquire();
    // The payments are fetched in full before the body runs, so the same connection is free for
    // reading each order's lines.
    for (const Payment& payment : db::fetch_all(*connection, payments, {}, [](const db::Row& row) {
             return Payment{row.integer("order_id"), row.text("description")};
         })) {
        std::vector<db::ItemQuantity> lines;
        for (const db::OrderItem& line : db::read_order_items(*connection, payment.order_id))
            lines.push_back({line.item_name, line.quantity});
        const std::string items = db::item_quantity_texts(lines);
        const std::string_view remaining = "(Remaining: ";
        // Searched from the end, because item names come earlier in the text and could contain the
        // same words. When it is not found, the payment was in full.
        const size_t at = payment.description.rfind(remaining);
        // std::stod stops at the first character that cannot belong to the number, so what follows
        // the amount does no harm. As the amount comes from the text itself, this compares the
        // wording and the way the number is written.
        const std::string expected =
            at == std::string::npos
                ? full_credit_payment_description(payment.order_id, items)
                : partial_credit_payment_description(
                      payment.order_id, items,
                      std::stod(payment.description.substr(at + remaining.size())));
        EXPECT_EQ(payment.description, expected);
    }
}

// Goes through the command, which is given no seed here, so only the catalogue and customer counts
// are fixed. Orders in the second call need only be more than none.
TEST(SampleData, TheCommandFillsTheDatabaseAndASecondCallAddsNoCatalogue) {
    testing::AppHarness harness(DeveloperTools::on);
    const json first = harness.ok("dev_seed_test_data");
    EXPECT_EQ(first["success"], true);
    EXPECT_EQ(first["stats"]["categories"], 8);
    EXPECT_EQ(first["stats"]["items"], 35);
    EXPECT_EQ(first["stats"]["customers"], 20);
    const json second = harness.ok("dev_seed_test_data");
    EXPECT_EQ(second["stats"]["categories"], 0);
    EXPECT_EQ(second["stats"]["items"], 0);
    EXPECT_EQ(second["stats"]["customers"], 0);
    EXPECT_GT(second["stats"]["orders"].get<std::int64_t>(), 0);
}

// Without the developer option no page script can empty the shop or fill it with samples.
TEST(DeveloperTools, AreRefusedUnlessTurnedOnAndChangeNothing) {
    testing::AppHarness harness;
    // The generator is called directly because the command is refused in this harness. The shop
    // needs rows, and the admin pin added next, so that a reset which ran despite the refusal
    // would show in the dump.
    seed_sample_data(harness.pool(), k_fixed);
    harness.ok("pin_create_admin", {{"name", "Boss"}, {"pin", "1234"}});
    const auto before = testing::full_dump(harness.pool());
    for (const char* command : {"dev_reset_all_data", "dev_seed_test_data"}) {
        EXPECT_EQ(harness.error(command), "Developer tools are not available") << command;
        // Compared after each command and not once at the end, so a failure names the command that
        // changed something.
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << command;
    }
}

TEST(DeveloperTools, TheDesktopOptionTurnsThemOn) {
    struct Case {
        std::vector<std::string> arguments;  // after the program's name
        DeveloperTools expected;
    };
    // The option counts only as a whole argument, in whatever place it stands here: a value after
    // an equals sign or a shortened form leaves the tools off.
    const Case cases[] = {
        {{}, DeveloperTools::off},
        {{"--developer-tools"}, DeveloperTools::on},
        {{"--sync", "--developer-tools"}, DeveloperTools::on},
        {{"--developer-tools=1"}, DeveloperTools::off},
        {{"--developer"}, DeveloperTools::off},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts = {"tillora"};
        texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of texts, so they are taken only after the last
        // insert; a vector that grew later could move its strings and leave them dangling. The
        // first entry stands for the program's name, as in main.
        for (std::string& text : texts) argv.push_back(text.data());
        EXPECT_EQ(developer_tools_from_arguments(static_cast<int>(argv.size()), argv.data()),
                  c.expected)
            << ::testing::PrintToString(c.arguments);
    }
}

}  // namespace
}  // namespace tillora
