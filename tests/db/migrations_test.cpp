/*
 * Builds database files in the shape older releases left, opens them with the current code and
 * checks which columns, tables, indexes and values the upgrade adds. The older shape comes from
 * plain SQL, run on a pool that does not upgrade or on a current file whose newer parts are
 * dropped again. init_database then brings the file up to date; run_migrations is called by itself
 * where a test needs the state just before or after it. Results are compared as rendered text, in
 * which t, i and r mark text, integer and real values. The last tests call the column helpers
 * directly.
 */
#include "db/migrations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/cash_book_totals.h"
#include "db/init_database.h"
#include "db/low_stock_rows.h"
#include "db/permissions.h"
#include "db/query.h"
#include "db/reads/cash_reads.h"
#include "db/schema.h"
#include "support/kept_figures.h"
#include "support/sqlite_inspect.h"
#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

using tillora::testing::columns_of;
using tillora::testing::full_dump;
using tillora::testing::rows_of;
using tillora::testing::value_of;

// The tables of an early release: settings with only the business's first columns, and orders,
// sales and items before discounts, taxes, barcodes and pictures; no taxes, no PIN users.
const std::vector<const char*> k_early_release = {
    "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
    "category TEXT NOT NULL, cost_price REAL NOT NULL DEFAULT 0, selling_price REAL NOT NULL "
    "DEFAULT 0, "
    "unit_type TEXT NOT NULL DEFAULT 'piece', status TEXT NOT NULL DEFAULT 'active', "
    "low_stock_threshold INTEGER DEFAULT 10, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
    "updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER NOT NULL, "
    "date DATE NOT NULL, quantity REAL NOT NULL, selling_price REAL NOT NULL, total_amount REAL "
    "NOT NULL, "
    "payment_method TEXT NOT NULL DEFAULT 'cash', notes TEXT, "
    "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
    "FOREIGN KEY (item_id) REFERENCES items(id))",
    "CREATE TABLE orders (id INTEGER PRIMARY KEY AUTOINCREMENT, date DATE NOT NULL, customer_id "
    "INTEGER, "
    "payment_method TEXT NOT NULL DEFAULT 'cash', subtotal REAL NOT NULL DEFAULT 0, "
    "total_amount REAL NOT NULL DEFAULT 0, item_count INTEGER NOT NULL DEFAULT 0, notes TEXT, "
    "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK (id = 1), bakery_name TEXT DEFAULT 'My "
    "Bakery', "
    "currency TEXT DEFAULT 'PKR', auto_excel_generation INTEGER DEFAULT 1, low_stock_alert INTEGER "
    "DEFAULT 1, google_drive_connected INTEGER DEFAULT 0, created_at DATETIME DEFAULT "
    "CURRENT_TIMESTAMP, "
    "updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
    "INSERT INTO settings (id, bakery_name) VALUES (1, 'Crumbs')",
    "INSERT INTO items (id, name, category) VALUES (1, 'Bun', 'General')",
    "INSERT INTO orders (id, date, total_amount) VALUES (1, '2023-05-01', 12.5)",
    "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount) "
    "VALUES (1, '2023-05-01', 1, 12.5, 12.5)",
};

// A release with the single PIN kept in settings and no PIN users yet.
const std::vector<const char*> k_single_pin_release = {
    "CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK (id = 1), bakery_name TEXT DEFAULT 'My "
    "Bakery', "
    "currency TEXT DEFAULT 'PKR', auto_excel_generation INTEGER DEFAULT 1, low_stock_alert INTEGER "
    "DEFAULT 1, google_drive_connected INTEGER DEFAULT 0, pin_hash TEXT DEFAULT NULL, "
    "pin_enabled INTEGER DEFAULT 0, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
    "updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
    "INSERT INTO settings (id, bakery_name, pin_hash, pin_enabled) VALUES (1, 'Crumbs', "
    "'digest-of-1234', 1)",
};

// Gives each test a directory of its own with one database file in it. A test first shapes the
// file, then starts on it, and reads the result through m_pool, which stays null until a start or
// a plain connect sets it.
class MigrationsTest : public ::testing::Test {
  protected:
    // Names the same file that make_older_file and the plain connects reach through m_dir, so an
    // older file built there is the one init_database upgrades.
    std::string url() const { return database_url((m_dir.path() / "business.db").string()); }

    // Builds an older file with `statements` on a plain pool, as an earlier release left it.
    void make_older_file(const std::vector<const char*>& statements) {
        // DbPool::connect opens the file without making the current tables or upgrading them;
        // init_database would do both and spoil the older shape. Pool and connection are local, so
        // both are let go before the caller starts on the file.
        auto pool = DbPool::connect(PoolOptions{.file = m_dir.path() / "business.db"});
        auto connection = pool->acquire();
        for (const char* sql : statements) execute(*connection, sql);
    }

    // Two starts on the same file; the pool of the second stays open for the checks.
    void start_twice() {
        // The first pool is dropped at once, as nobody keeps the returned pointer. The second
        // start therefore meets a file that is already upgraded, so a step that cannot be repeated
        // fails here or leaves its mark in what the test reads.
        init_database(url());
        m_pool = init_database(url());
    }

    // Runs one statement on the pool the test holds at that moment, so m_pool must be set. The
    // connection goes back when the call ends, which lets a test reset the pool right after it.
    void run(std::string_view sql) {
        auto connection = m_pool->acquire();
        execute(*connection, sql);
    }

    // Declared before m_pool and so destroyed after it: the pool lets go of the file while the
    // directory object still exists.
    testing::TempDir m_dir;
    // Holds the pool of the latest start. Tests that rebuild the file reset it first, so that the
    // next start opens the file anew.
    std::shared_ptr<DbPool> m_pool;
};

// Finds a column in the lines of columns_of, which begin with the column's name and a space. A
// column that is not there comes back as a text naming it, so that a failed comparison shows which
// one is missing.
std::string column_named(const std::vector<std::string>& columns, const std::string& name) {
    for (const auto& column : columns) {
        // The space keeps a longer name with the same beginning from matching, and position 0
        // keeps out a match further in: "logo_path " is also found inside "receipt_logo_path
        // TEXT", but not at its start.
        if (column.rfind(name + " ", 0) == 0) return column;
    }
    return "missing: " + name;
}

// Compares type, NOT NULL, default and key position of the added columns, not just their presence.
// A wrong default would otherwise stay unnoticed until a row of the older file is read.
TEST_F(MigrationsTest, AnEarlyReleaseGetsEveryColumnWithItsDefinition) {
    make_older_file(k_early_release);
    start_twice();
    struct Case {
        const char* table;
        const char* column;  // as columns_of renders it
    };
    // The defaults are written as SQLite reports them, with a text default in its quotes. NULL
    // means the definition says DEFAULT NULL, and none means it has no default at all, as with
    // business_name.
    const Case cases[] = {
        {"settings", "pin_hash TEXT notnull=0 default=NULL pk=0"},
        {"settings", "pin_enabled INTEGER notnull=0 default=0 pk=0"},
        {"settings", "receipt_header TEXT notnull=0 default='' pk=0"},
        {"settings", "receipt_footer TEXT notnull=0 default='Thank you for your purchase!' pk=0"},
        {"settings", "receipt_footer_description TEXT notnull=0 default='' pk=0"},
        {"settings", "receipt_logo_path TEXT notnull=0 default=NULL pk=0"},
        {"settings", "business_type TEXT notnull=0 default='manufacturing' pk=0"},
        {"settings", "business_name TEXT notnull=0 default=none pk=0"},
        {"settings", "credit_enabled INTEGER notnull=0 default=1 pk=0"},
        {"settings", "theme_color TEXT notnull=0 default='#3B82F6' pk=0"},
        {"settings", "logo_path TEXT notnull=0 default=NULL pk=0"},
        {"settings", "language TEXT notnull=0 default='en' pk=0"},
        {"settings", "onboarding_completed INTEGER notnull=0 default=0 pk=0"},
        {"settings", "tax_enabled INTEGER notnull=0 default=0 pk=0"},
        {"settings", "tax_name TEXT notnull=0 default='Tax' pk=0"},
        {"settings", "tax_rate REAL notnull=0 default=0 pk=0"},
        {"orders", "status TEXT notnull=0 default='completed' pk=0"},
        {"orders", "discount_percent REAL notnull=0 default=0 pk=0"},
        {"orders", "discount_amount REAL notnull=0 default=0 pk=0"},
        {"orders", "tax_name TEXT notnull=0 default=NULL pk=0"},
        {"orders", "tax_rate REAL notnull=0 default=0 pk=0"},
        {"orders", "tax_amount REAL notnull=0 default=0 pk=0"},
        {"sales", "customer_id INTEGER notnull=0 default=NULL pk=0"},
        {"sales", "order_id INTEGER notnull=0 default=NULL pk=0"},
        {"sales", "item_discount REAL notnull=0 default=0 pk=0"},
        {"sales", "cost_price REAL notnull=0 default=0 pk=0"},
        {"items", "barcode TEXT notnull=0 default=NULL pk=0"},
        {"items", "image_path TEXT notnull=0 default=NULL pk=0"},
    };
    for (const Case& c : cases) {
        // The expected text begins with the column's name, so the part before the first space is
        // the name to look up: "tax_rate REAL notnull=0 ..." looks for "tax_rate".
        const std::string column = c.column;
        EXPECT_EQ(column_named(columns_of(*m_pool, c.table), column.substr(0, column.find(' '))),
                  column)
            << c.table;
    }
    // The columns are added in the list's order, after the ones the early release had.
    EXPECT_EQ(columns_of(*m_pool, "settings").size(), 8u + 16u);
    // The early settings table has 8 columns, at places 0 to 7, and the upgrade adds 16, at places
    // 8 to 23. tax_rate is the last in the list and must therefore stand at 23.
    EXPECT_EQ(column_named(columns_of(*m_pool, "settings"), "tax_rate"),
              columns_of(*m_pool, "settings")[23]);
}

// The lines sold before a line kept its cost take their item's cost price of the upgrade, once:
// a cost edited afterwards leaves them, and so the days they were sold on, as they were.
TEST_F(MigrationsTest, EarlierLinesTakeTheirItemsCostPriceOnce) {
    // The early sales table has no cost_price column, so the upgrade has to add it and fill it for
    // the one line already sold.
    make_older_file(k_early_release);
    {
        // The cost is set before the first start, while the file is still old. Left at the table's
        // default of 0, a copied cost could not be told from the added column's own default of 0.
        // The block closes the pool before the upgrade opens the file.
        auto pool = DbPool::connect(PoolOptions{.file = m_dir.path() / "business.db"});
        execute(*pool, "UPDATE items SET cost_price = 4.25 WHERE id = 1");
    }
    // One start is enough here: the test looks at the value after the first upgrade and again
    // after a later one.
    m_pool = init_database(url());
    EXPECT_EQ(rows_of(*m_pool, "SELECT cost_price FROM sales"),
              std::vector<std::string>{"r:4.25"});
    run("UPDATE items SET cost_price = 9 WHERE id = 1");
    m_pool.reset();
    m_pool = init_database(url());
    EXPECT_EQ(rows_of(*m_pool, "SELECT cost_price FROM sales"),
              std::vector<std::string>{"r:4.25"});
}

// business_name is added without a default and would read NULL in an older file. The value Crumbs
// is in neither column's default, so finding it in both shows that it was copied and not moved.
TEST_F(MigrationsTest, TheBusinessNameIsCopiedFromTheOlderColumn) {
    make_older_file(k_early_release);
    start_twice();
    EXPECT_EQ(value_of(*m_pool, "SELECT business_name FROM settings WHERE id = 1"), "t:Crumbs");
    EXPECT_EQ(value_of(*m_pool, "SELECT bakery_name FROM settings WHERE id = 1"), "t:Crumbs");
}

// The early file holds one order, one sale and one item, written before the columns existed.
// SQLite gives such rows the default of an added column, so the upgrade must declare the default
// and not leave it to later inserts.
TEST_F(MigrationsTest, ExistingRowsReadTheDefaultsOfAddedColumns) {
    make_older_file(k_early_release);
    start_twice();
    EXPECT_EQ(rows_of(*m_pool,
                      "SELECT status, discount_percent, discount_amount, tax_name, tax_rate, "
                      "tax_amount FROM orders"),
              (std::vector<std::string>{"t:completed | r:0 | r:0 | null | r:0 | r:0"}));
    EXPECT_EQ(rows_of(*m_pool, "SELECT customer_id, order_id, item_discount FROM sales"),
              (std::vector<std::string>{"null | null | r:0"}));
    EXPECT_EQ(rows_of(*m_pool, "SELECT barcode, image_path FROM items"),
              (std::vector<std::string>{"null | null"}));
}

// The indexes over added columns, such as idx_sales_order on order_id, can only be made once the
// column is there. On an early file this makes the order of the steps matter: tables, then
// columns, then these indexes.
TEST_F(MigrationsTest, AnEarlyReleaseGetsTheNewTablesAndTheIndexesOverAddedColumns) {
    make_older_file(k_early_release);
    start_twice();
    EXPECT_EQ(
        rows_of(*m_pool,
                "SELECT name, tbl_name FROM sqlite_master WHERE name IN "
                "('idx_sales_order', 'idx_sales_customer', 'idx_items_barcode', "
                "'idx_orders_credit_date', 'idx_orders_credit_customer', 'idx_order_taxes_order', "
                "'taxes', 'order_taxes', 'pin_failures') ORDER BY name"),
        (std::vector<std::string>{
            "t:idx_items_barcode | t:items", "t:idx_order_taxes_order | t:order_taxes",
            "t:idx_orders_credit_customer | t:orders", "t:idx_orders_credit_date | t:orders",
            "t:idx_sales_customer | t:sales", "t:idx_sales_order | t:sales",
            "t:order_taxes | t:order_taxes", "t:pin_failures | t:pin_failures",
            "t:taxes | t:taxes"}));
    // The database keeps a CREATE text without its IF NOT EXISTS.
    constexpr std::string_view prefix = "CREATE TABLE IF NOT EXISTS ";
    // Comparing with the constant from the schema shows that an upgraded file gets the same
    // definition as a new one. Cutting off the prefix and putting "CREATE TABLE " in front gives
    // the text as SQLite stores it.
    EXPECT_EQ(value_of(*m_pool, "SELECT sql FROM sqlite_master WHERE name = 'taxes'"),
              "t:CREATE TABLE " + std::string(k_create_taxes_table.substr(prefix.size())));
    EXPECT_EQ(value_of(*m_pool, "SELECT sql FROM sqlite_master WHERE name = 'order_taxes'"),
              "t:CREATE TABLE " + std::string(k_create_order_taxes_table.substr(prefix.size())));
}

// Keys filed before the sale and the payment they came with were kept stay, without either.
TEST_F(MigrationsTest, KeyTablesOfAnEarlierReleaseGainTheirRequestColumns) {
    // Works on a copy, so that the shared list stays as it is for the other tests. The early
    // release's statements come first, because the key filed below refers to order 1, which they
    // insert.
    std::vector<const char*> statements = k_early_release;
    statements.push_back(
        "CREATE TABLE order_keys (order_key TEXT PRIMARY KEY, order_id INTEGER NOT NULL "
        "REFERENCES orders(id) ON DELETE CASCADE)");
    // The insert names no columns and gives two values, so it fits only the older two-column table
    // and has to run before the upgrade.
    statements.push_back("INSERT INTO order_keys VALUES ('till-1-a', 1)");
    statements.push_back(
        "CREATE TABLE payment_keys (payment_key TEXT PRIMARY KEY, payment_id INTEGER NOT NULL)");
    // Payment 7 has no cash book row. The older table declares no reference on payment_id, so the
    // key may stand alone, and the upgrade has to leave it as it is.
    statements.push_back("INSERT INTO payment_keys VALUES ('pay-1', 7)");
    make_older_file(statements);
    start_twice();
    EXPECT_EQ(column_named(columns_of(*m_pool, "order_keys"), "sale_fingerprint"),
              "sale_fingerprint TEXT notnull=0 default=NULL pk=0");
    EXPECT_EQ(column_named(columns_of(*m_pool, "payment_keys"), "order_id"),
              "order_id INTEGER notnull=0 default=NULL pk=0");
    EXPECT_EQ(column_named(columns_of(*m_pool, "payment_keys"), "asked_amount"),
              "asked_amount REAL notnull=0 default=NULL pk=0");
    // SELECT * shows the order of the columns as well: the added ones come after those of the
    // older table. NULL in them marks a key whose request was not kept.
    EXPECT_EQ(rows_of(*m_pool, "SELECT * FROM order_keys"),
              (std::vector<std::string>{"t:till-1-a | i:1 | null"}));
    EXPECT_EQ(rows_of(*m_pool, "SELECT * FROM payment_keys"),
              (std::vector<std::string>{"t:pay-1 | i:7 | null | null"}));
}

// Compares the whole file, not chosen rows, so that a repeated insert, a changed value or an index
// made twice would show.
TEST_F(MigrationsTest, ASecondStartChangesNothing) {
    make_older_file(k_early_release);
    init_database(url());
    m_pool = init_database(url());
    // The dump is taken after two starts, and the upgrade then runs a third time by itself. Each
    // of its steps has to see that its work is done already.
    const auto after_two = full_dump(*m_pool);
    run_migrations(*m_pool);
    EXPECT_EQ(full_dump(*m_pool), after_two);
}

// Starts from a file whose settings hold a PIN digest and the flag 1 but which has no pins table.
// After two starts there must be exactly one Admin, since a move made twice would leave a second
// row or double permissions.
TEST_F(MigrationsTest, TheSinglePinBecomesTheAdminWithEveryPermission) {
    make_older_file(k_single_pin_release);
    start_twice();
    EXPECT_EQ(rows_of(*m_pool, "SELECT id, name, pin_hash, is_admin, active, created_by FROM pins"),
              (std::vector<std::string>{"i:1 | t:Admin | t:digest-of-1234 | i:1 | i:1 | null"}));
    // The expected rows come from the program's own list of permissions, so a new permission is
    // covered without a change here. Reading by id also checks that they were inserted in the
    // order of that list.
    std::vector<std::string> expected;
    for (std::string_view name : all_permission_names())
        expected.push_back("i:1 | t:" + std::string(name) + " | i:1");
    EXPECT_EQ(
        rows_of(*m_pool, "SELECT pin_id, permission, allowed FROM pin_permissions ORDER BY id"),
        expected);
    // The older columns keep their values.
    EXPECT_EQ(rows_of(*m_pool, "SELECT pin_hash, pin_enabled FROM settings"),
              (std::vector<std::string>{"t:digest-of-1234 | i:1"}));
}

// Each case changes one thing in a file that would otherwise give an Admin. Together they show
// that the move asks for the integer 1 as the flag and a text as the digest.
TEST_F(MigrationsTest, NoPinMoveWithoutAnEnabledSinglePin) {
    struct Case {
        const char* what;
        const char* change;  // applied to the single-PIN file before the start
    };
    // SQLite does not hold a column to its declared type. The INTEGER column pin_enabled keeps
    // 'yes' as text, 1.5 as a real and x'01' as a blob, and the TEXT column pin_hash keeps a blob,
    // so these odd values do reach the upgrade.
    const Case cases[] = {
        {"PIN switched off", "UPDATE settings SET pin_enabled = 0"},
        {"PIN flag NULL", "UPDATE settings SET pin_enabled = NULL"},
        {"PIN flag 2", "UPDATE settings SET pin_enabled = 2"},
        {"no PIN digest", "UPDATE settings SET pin_hash = NULL"},
        {"PIN flag a word", "UPDATE settings SET pin_enabled = 'yes'"},
        {"PIN flag a fraction", "UPDATE settings SET pin_enabled = 1.5"},
        {"PIN flag a blob", "UPDATE settings SET pin_enabled = x'01'"},
        {"PIN digest a blob", "UPDATE settings SET pin_hash = x'1234'"},
    };
    for (const Case& c : cases) {
        // A directory for each case, used in place of the fixture's, so that no case starts on a
        // file an earlier one has upgraded.
        testing::TempDir dir;
        const auto file = dir.path() / "business.db";
        {
            auto pool = DbPool::connect(PoolOptions{.file = file});
            auto connection = pool->acquire();
            for (const char* sql : k_single_pin_release) execute(*connection, sql);
            execute(*connection, c.change);
        }
        // Declared outside the macro so that the checks after it can still use the pool; a
        // variable made inside ASSERT_NO_THROW would end with it.
        std::shared_ptr<DbPool> pool;
        // An odd value has to be passed over without an error. If the upgrade threw on it, the
        // shop's file could not be opened at all.
        ASSERT_NO_THROW(pool = init_database(database_url(file.string()))) << c.what;
        EXPECT_EQ(value_of(*pool, "SELECT COUNT(*) FROM pins"), "i:0") << c.what;
        EXPECT_EQ(value_of(*pool, "SELECT COUNT(*) FROM pin_permissions"), "i:0") << c.what;
    }
}

// The pin_enabled column is TEXT here and keeps '1' as text, and onboarding_completed is REAL and
// turns 0 into 0.0. Neither is the integer the upgrade looks for, although both would compare
// equal to it after a conversion.
TEST_F(MigrationsTest, AStoredPinFlagOfAnotherDeclaredTypeIsSkipped) {
    // A file whose flags were declared without integer affinity keeps the text '1' and the real
    // 0.0.
    make_older_file({
        "CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK (id = 1), bakery_name TEXT, pin_hash "
        "TEXT, "
        "pin_enabled TEXT, onboarding_completed REAL)",
        "INSERT INTO settings (id, bakery_name, pin_hash, pin_enabled, onboarding_completed) "
        "VALUES (1, 'Crumbs', 'digest', '1', 0)",
        "CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
        "phone TEXT NOT NULL UNIQUE, address TEXT, status TEXT NOT NULL DEFAULT 'active', "
        "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT "
        "CURRENT_TIMESTAMP)",
        "INSERT INTO customers (name, phone) VALUES ('Ali', '0300')",
    });
    // The file holds a customer, which would raise an onboarding flag stored as the integer 0. The
    // flag still reading 0.0 afterwards shows that the stored type decides, not the number.
    ASSERT_NO_THROW(start_twice());
    EXPECT_EQ(rows_of(*m_pool, "SELECT pin_enabled, onboarding_completed FROM settings"),
              (std::vector<std::string>{"t:1 | r:0"}));
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM pins"), "i:0");
}

// The file has an enabled single PIN and one user besides. The upgrade must then leave the users
// alone, since a second run of the move would otherwise bring an Admin into a list the shop
// already keeps.
TEST_F(MigrationsTest, AnyPinUserStopsTheMove) {
    make_older_file(k_single_pin_release);
    {
        // The pool goes into m_pool because run() works on that one. It is opened by a plain
        // connect so that the move does not happen before Sara is in the table.
        m_pool = DbPool::connect(PoolOptions{.file = m_dir.path() / "business.db"});
        // Adds the tables the single-PIN release lacks, pins among them, without running the
        // upgrade; the insert below needs the table.
        create_tables(*m_pool);
        run("INSERT INTO pins (name, pin_hash) VALUES ('Sara', 'other')");
        // Lets go of the plain pool so that the two starts open the file themselves.
        m_pool.reset();
    }
    start_twice();
    EXPECT_EQ(rows_of(*m_pool, "SELECT name FROM pins"), (std::vector<std::string>{"t:Sara"}));
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM pin_permissions"), "i:0");
}

// The item would normally raise the onboarding flag, but without a settings row there is neither a
// flag nor a PIN to read. The upgrade has to take the missing row as nothing to do.
TEST_F(MigrationsTest, NoSettingsRowMeansNoPinMoveAndNoOnboardingChange) {
    m_pool = DbPool::connect(PoolOptions{.file = m_dir.path() / "business.db"});
    create_tables(*m_pool);
    run("INSERT INTO items (name, category) VALUES ('Bun', 'General')");
    // Creating the tables also fills settings with its row, so the row has to be taken out again
    // before the upgrade runs.
    run("DELETE FROM settings");
    EXPECT_NO_THROW(run_migrations(*m_pool));
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM pins"), "i:0");
    // The upgrade must not put the row back either, so the table stays empty.
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM settings"), "i:0");
}

// Makes the move fail part of the way through and checks that nothing of it stays. An Admin with
// only some of the permissions would also stop later moves, since any PIN user does.
TEST_F(MigrationsTest, AFailedPermissionInsertLeavesNoHalfMadeAdmin) {
    make_older_file(k_single_pin_release);
    m_pool = DbPool::connect(PoolOptions{.file = m_dir.path() / "business.db"});
    // The trigger below needs pin_permissions to exist, so the tables are made first and the
    // upgrade is called separately afterwards.
    create_tables(*m_pool);
    // Refuses the fifth permission row, in the middle of the move.
    run("CREATE TRIGGER refuse_customers BEFORE INSERT ON pin_permissions WHEN NEW.permission = "
        "'customers' "
        "BEGIN SELECT RAISE(ABORT, 'no customers'); END");
    // FAIL() leaves the test by returning and not by throwing, so the catch below sees only what
    // run_migrations throws.
    try {
        run_migrations(*m_pool);
        FAIL() << "the move should fail";
    } catch (const CommandError& error) {
        // The text given to RAISE arrives unchanged as the error's message, which shows that the
        // move stopped at the trigger and not at some other step.
        EXPECT_STREQ(error.what(), "no customers");
    }
    // RAISE(ABORT) takes back only the refused insert. The Admin and the four permissions before
    // it disappear only if the whole move runs in one transaction that is rolled back.
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM pins"), "i:0");
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM pin_permissions"), "i:0");
    // Once the obstacle is gone the next start makes the whole Admin.
    run("DROP TRIGGER refuse_customers");
    // With no user left behind, the condition for the move holds again and the same call now
    // completes it, with one row for each of the 10 permissions.
    run_migrations(*m_pool);
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM pin_permissions"), "i:10");
}

// The flag goes from 0 to 1 when the file holds an item or a customer. The other cases show that a
// NULL, another number, a word or a fraction is left as stored, even with an item in the file.
TEST_F(MigrationsTest, OnboardingFlagRules) {
    struct Case {
        const char* what;
        std::vector<const char*> changes;  // on a current file, before the next start
        const char* flag;                  // rendered, after two starts
    };
    // The flag's column is declared INTEGER, and SQLite still stores 'no' as text and 0.5 as a
    // real in it, which is why the expected values differ in their leading letter as well.
    const Case cases[] = {
        {"one item", {"INSERT INTO items (name, category) VALUES ('Bun', 'General')"}, "i:1"},
        {"one customer", {"INSERT INTO customers (name, phone) VALUES ('Ali', '0300')"}, "i:1"},
        {"neither items nor customers", {}, "i:0"},
        {"flag NULL with an item",
         {"INSERT INTO items (name, category) VALUES ('Bun', 'General')",
          "UPDATE settings SET onboarding_completed = NULL"},
         "null"},
        {"flag 2 with an item",
         {"INSERT INTO items (name, category) VALUES ('Bun', 'General')",
          "UPDATE settings SET onboarding_completed = 2"},
         "i:2"},
        {"flag a word with an item",
         {"INSERT INTO items (name, category) VALUES ('Bun', 'General')",
          "UPDATE settings SET onboarding_completed = 'no'"},
         "t:no"},
        {"flag a fraction with an item",
         {"INSERT INTO items (name, category) VALUES ('Bun', 'General')",
          "UPDATE settings SET onboarding_completed = 0.5"},
         "r:0.5"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const auto file_url = database_url((dir.path() / "business.db").string());
        {
            // This first start makes a current file with the flag at 0. The changes come after it,
            // so the raise can only come from a later start.
            auto pool = init_database(file_url);
            auto connection = pool->acquire();
            for (const char* sql : c.changes) execute(*connection, sql);
        }
        // The first of the two starts after the changes; its pool is dropped at once. The second
        // shows that the flag it left is not changed again.
        init_database(file_url);
        std::shared_ptr<DbPool> pool;
        ASSERT_NO_THROW(pool = init_database(file_url)) << c.what;
        EXPECT_EQ(value_of(*pool, "SELECT onboarding_completed FROM settings"), c.flag) << c.what;
    }
}

// Raising the flag is no one-time step: each start looks at the flag and the data again. A flag
// set back to 0 by hand therefore lasts only until the next start, as long as the customer is
// there.
TEST_F(MigrationsTest, OnboardingSetBackIsRaisedAgainWhileTheFileHoldsData) {
    m_pool = init_database(url());
    run("INSERT INTO customers (name, phone) VALUES ('Ali', '0300')");
    // The new start runs before the assignment lets go of the older pool, so the file is still
    // open in that pool while the upgrade looks at it.
    m_pool = init_database(url());
    EXPECT_EQ(value_of(*m_pool, "SELECT onboarding_completed FROM settings"), "i:1");
    run("UPDATE settings SET onboarding_completed = 0");
    m_pool = init_database(url());
    EXPECT_EQ(value_of(*m_pool, "SELECT onboarding_completed FROM settings"), "i:1");
}

// Splits what the upgrade adds to a freshly created file into three groups: the change counters,
// the kept figures and the rest. The rest is compared line by line, so an added table or index has
// to be entered here together with its exact text.
TEST_F(MigrationsTest, ANewFileGainsOnlyThePinAndKeyTablesAndTheIndexesOverAddedColumns) {
    m_pool = DbPool::connect(PoolOptions{.file = m_dir.path() / "business.db"});
    create_tables(*m_pool);
    // Taken between the two steps, so that everything create_tables makes counts as already there
    // and only the upgrade's own additions are left.
    const auto before = full_dump(*m_pool);
    run_migrations(*m_pool);
    auto after = full_dump(*m_pool);
    std::vector<std::string> gained;
    std::vector<std::string> counter_lines;  // the change counters, checked on their own below
    std::vector<std::string> kept_lines;     // the kept figures, checked on their own below
    // A row in the dump does not name its table, so these two flags remember under which heading
    // the loop is. They change only at a line beginning with "table ".
    bool in_counter_rows = false;
    bool in_kept_rows = false;
    const auto of_kept_figures = [](const std::string& line) {
        return line.find("cash_book_totals") != std::string::npos ||
               line.find("low_stock_rows") != std::string::npos;
    };
    for (const auto& line : after) {
        // This has to come before the skip of known lines below. A heading such as "table items"
        // is in both dumps, yet it must still end the section before it, or the rows after it
        // would be put in the wrong group.
        if (line.starts_with("table ")) {
            in_counter_rows = line == "table change_counters";
            in_kept_rows = of_kept_figures(line);
        }
        // Lines are matched by their text and not by their place, because the additions shift
        // everything that follows them.
        if (std::find(before.begin(), before.end(), line) != before.end()) continue;
        // A line belongs to the counters if it stands under their heading, names their table or is
        // a trigger whose name begins with count_. This test goes first, so a line that would fit
        // both groups is taken for the counters only.
        const bool of_counters = in_counter_rows ||
                                 line.find("change_counters") != std::string::npos ||
                                 line.starts_with("t:trigger | t:count_");
        if (!of_counters && (in_kept_rows || of_kept_figures(line))) {
            kept_lines.push_back(line);
            continue;
        }
        (of_counters ? counter_lines : gained).push_back(line);
    }
    EXPECT_EQ(
        gained,
        (std::vector<std::string>{
            "t:table | t:pin_failures | t:pin_failures | t:CREATE TABLE pin_failures (\n"
            "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "    failed_at_ms INTEGER NOT NULL\n"
            ")",
            "t:table | t:pin_salt | t:pin_salt | t:CREATE TABLE pin_salt (\n"
            "    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
            "    salt TEXT NOT NULL\n"
            ")",
            "t:table | t:order_keys | t:order_keys | t:CREATE TABLE order_keys (\n"
            "    order_key TEXT PRIMARY KEY,\n"
            "    order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,\n"
            "    sale_fingerprint TEXT DEFAULT NULL\n"
            ")",
            "t:index | t:sqlite_autoindex_order_keys_1 | t:order_keys | null",
            "t:table | t:payment_keys | t:payment_keys | t:CREATE TABLE payment_keys (\n"
            "    payment_key TEXT PRIMARY KEY,\n"
            "    payment_id INTEGER NOT NULL REFERENCES cash_flow(id) ON DELETE CASCADE,\n"
            "    order_id INTEGER DEFAULT NULL,\n"
            "    asked_amount REAL DEFAULT NULL\n"
            ")",
            "t:index | t:sqlite_autoindex_payment_keys_1 | t:payment_keys | null",
            "t:index | t:idx_sales_order | t:sales | t:CREATE INDEX idx_sales_order ON "
            "sales(order_id)",
            "t:index | t:idx_sales_customer | t:sales | t:CREATE INDEX idx_sales_customer ON "
            "sales(customer_id)",
            "t:index | t:idx_items_barcode | t:items | t:CREATE UNIQUE INDEX idx_items_barcode ON "
            "items(barcode) WHERE barcode IS NOT NULL",
            "t:index | t:idx_items_created_at | t:items | t:CREATE INDEX idx_items_created_at ON "
            "items(created_at)",
            "t:index | t:idx_orders_date_created | t:orders | t:CREATE INDEX "
            "idx_orders_date_created ON orders(date, created_at)",
            "t:index | t:idx_orders_range_counts | t:orders | t:CREATE INDEX "
            "idx_orders_range_counts ON orders(date, payment_method, customer_id, status, "
            "item_count, subtotal, discount_amount, tax_amount)",
            "t:index | t:idx_cash_flow_description | t:cash_flow | t:CREATE INDEX "
            "idx_cash_flow_description ON cash_flow(category, type, description)",
            "t:index | t:idx_items_category_name | t:items | t:CREATE INDEX "
            "idx_items_category_name ON items(category, name)",
            "t:index | t:idx_items_status_category_name | t:items | t:CREATE INDEX "
            "idx_items_status_category_name ON items(status, category, name)",
            "t:index | t:idx_items_barcode_nocase | t:items | t:CREATE INDEX "
            "idx_items_barcode_nocase ON items(barcode COLLATE NOCASE)",
            "t:index | t:idx_items_name_nocase | t:items | t:CREATE INDEX idx_items_name_nocase "
            "ON items(name COLLATE NOCASE)",
            "t:index | t:idx_items_category_nocase | t:items | t:CREATE INDEX "
            "idx_items_category_nocase ON items(category COLLATE NOCASE, name COLLATE NOCASE)",
            "t:index | t:idx_items_cost_price | t:items | t:CREATE INDEX idx_items_cost_price ON "
            "items(cost_price)",
            "t:index | t:idx_items_selling_price | t:items | t:CREATE INDEX "
            "idx_items_selling_price ON items(selling_price)",
            "t:index | t:idx_items_unit_type_nocase | t:items | t:CREATE INDEX "
            "idx_items_unit_type_nocase ON items(unit_type COLLATE NOCASE)",
            "t:index | t:idx_items_low_stock_threshold | t:items | t:CREATE INDEX "
            "idx_items_low_stock_threshold ON items(low_stock_threshold)",
            "t:index | t:idx_orders_credit_date | t:orders | t:CREATE INDEX "
            "idx_orders_credit_date ON orders(date) WHERE payment_method = 'credit' AND status != "
            "'returned'",
            "t:index | t:idx_orders_credit_customer | t:orders | t:CREATE INDEX "
            "idx_orders_credit_customer ON orders(customer_id, total_amount, amount_owed, "
            "created_at, payment_method, status) WHERE payment_method = 'credit' AND status != "
            "'returned'",
            "table pin_failures",
            "table pin_salt",
            "table order_keys",
            "table payment_keys",
        }));
    // The table, its name index, its sequence row, its four rows under their heading, and three
    // triggers on each of the ten counted tables; the dump leaves out the counters' numbers.
    EXPECT_EQ(counter_lines.size(), 38u);
    // The versions are read from the table because the dump does not show them. Zero in all four
    // rows means that the upgrade itself counted no change.
    EXPECT_EQ(rows_of(*m_pool, "SELECT version FROM change_counters"),
              (std::vector<std::string>{"i:0", "i:0", "i:0", "i:0"}));
    for (const char* row :
         {"i:1 | t:catalogue", "i:2 | t:customers", "i:3 | t:orders", "i:4 | t:stock"}) {
        EXPECT_NE(std::find(counter_lines.begin(), counter_lines.end(), row), counter_lines.end())
            << row;
    }
    // Three triggers on each of ten tables make 30. With the table, its index, the sequence row,
    // the heading and four rows, that is the 38 lines checked above.
    EXPECT_EQ(std::count_if(counter_lines.begin(), counter_lines.end(),
                            [](const std::string& line) { return line.starts_with("t:trigger"); }),
              30);
    // The cash book's totals (their table, its key index, three triggers on the cash book, its
    // heading and its four rows at zero) and the low-stock rows (their table, its key index, six
    // triggers on the products and their stock, its heading, no row).
    for (const char* row :
         {"t:drawer | t:IN | i:0 | i:0", "t:drawer | t:OUT | i:0 | i:0",
          "t:online | t:IN | i:0 | i:0", "t:online | t:OUT | i:0 | i:0", "table low_stock_rows"}) {
        EXPECT_NE(std::find(kept_lines.begin(), kept_lines.end(), row), kept_lines.end()) << row;
    }
    // Three triggers on the cash book and six on the products and their stock make 9. The other
    // ten lines are two tables, two key indexes, two headings and four rows of totals, 19 in all.
    EXPECT_EQ(std::count_if(kept_lines.begin(), kept_lines.end(),
                            [](const std::string& line) { return line.starts_with("t:trigger"); }),
              9);
    EXPECT_EQ(kept_lines.size(), 19u);
    // The three groups hold only lines whose text is new, so this sum catches what they cannot
    // show: a line lost from the first dump, or an added line whose text was there before. 28 is
    // the number of lines listed above.
    EXPECT_EQ(after.size(), before.size() + 28 + counter_lines.size() + kept_lines.size());
}

// Orders of a release whose part payments lowered the order's subtotal and total to what was
// still owed, on the schema of that release (no amount_owed column, and the credit index without
// it). Lines: order 1 sold 2 x 1200 and 1 x 500 less 10 % on the line (2850), less 10 % on the
// order (285), GST 17 % (436.05): 3001.05, then 1000 paid; order 2 sold 100, 40 paid, then paid
// off; order 3's note only reads like a payment; order 4 is a sample-data order of 200 with the
// single tax of the oldest files (20), 110 paid; order 5 has no lines.
const std::vector<const char*> k_part_paid_orders = {
    "DROP INDEX idx_orders_credit_customer",
    "ALTER TABLE orders DROP COLUMN amount_owed",
    "INSERT INTO items (id, name, category) VALUES (1, 'Bread', 'G'), (2, 'Cake', 'G')",
    "INSERT INTO orders (id, date, customer_id, payment_method, subtotal, total_amount, "
    "item_count, notes, discount_percent, discount_amount, tax_amount) VALUES "
    "(1, '2026-03-01', NULL, 'credit', 2001.05, 2001.05, 2, 'Partial payment of 1000 on "
    "2026-03-02', 10, 285, 436.05), "
    "(2, '2026-03-01', NULL, 'cash', 60, 60, 1, 'Partial payment of 40 on 2026-03-02 | Credit "
    "paid in full', 0, 0, 0), "
    "(3, '2026-03-01', NULL, 'credit', 50, 50, 1, 'Partial payment of rent', 0, 0, 0), "
    "(4, '2026-03-01', NULL, 'credit', 90, 110, 1, 'Credit partially paid', 0, 0, 20), "
    "(5, '2026-03-01', NULL, 'credit', 10, 10, 0, 'Partial payment of 5 on 2026-03-02', 0, 0, 0)",
    "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, payment_method, "
    "order_id, item_discount) VALUES (1, '2026-03-01', 2, 1200, 2400, 'credit', 1, 0), "
    "(2, '2026-03-01', 1, 500, 450, 'credit', 1, 10), (1, '2026-03-01', 1, 100, 100, 'cash', 2, "
    "0), (1, '2026-03-01', 1, 50, 50, 'credit', 3, 0), (2, '2026-03-01', 1, 200, 200, 'credit', "
    "4, 0)",
    "INSERT INTO order_taxes (order_id, tax_name, tax_rate, tax_amount) VALUES (1, 'GST', 17, "
    "436.05)",
};

// Before the upgrade the orders hold what is still owed as their total. Afterwards the total is
// what was sold, rebuilt from the order's lines, and amount_owed holds the former total.
TEST_F(MigrationsTest, PartPaidOrdersGetWhatTheySoldBackAndKeepWhatTheyOwe) {
    m_pool = init_database(url());
    // Takes a current file back to the older shape before filling it. The index is dropped ahead
    // of the column because SQLite refuses to drop a column that an index still uses.
    for (const char* sql : k_part_paid_orders) run(sql);
    m_pool.reset();
    start_twice();
    // Order 1's lines give 2400 + 450 = 2850; less 285 and plus 436.05 that is 3001.05, and the
    // former 2001.05 becomes the amount owed. Order 4 sold 200 with 20 tax, so 220, and owes 110.
    // Orders 3 and 5 keep their figures and a NULL, one for want of a real payment note, the other
    // for want of lines.
    EXPECT_EQ(rows_of(*m_pool,
                      "SELECT id, payment_method, subtotal, total_amount, amount_owed FROM orders "
                      "ORDER BY id"),
              (std::vector<std::string>{
                  "i:1 | t:credit | r:2850 | r:3001.05 | r:2001.05",
                  "i:2 | t:cash | r:100 | r:100 | r:60",
                  "i:3 | t:credit | r:50 | r:50 | null",
                  "i:4 | t:credit | r:200 | r:220 | r:110",
                  "i:5 | t:credit | r:10 | r:10 | null",
              }));
    // What is owed is read from its own column, by the credit figures and the index over them.
    EXPECT_EQ(rows_of(*m_pool,
                      "SELECT COALESCE(amount_owed, total_amount) FROM orders WHERE "
                      "payment_method = 'credit' ORDER BY id"),
              (std::vector<std::string>{"r:2001.05", "r:50", "r:110", "r:10"}));
    // The older shape was made by dropping this index, so finding the column in its text shows
    // that it was made again, and over the new column.
    EXPECT_NE(
        value_of(*m_pool, "SELECT sql FROM sqlite_master WHERE name = 'idx_orders_credit_customer'")
            .find("amount_owed"),
        std::string::npos);
    // A further run must not take the restored totals for reduced ones. If it did, order 1 would
    // end up owing 3001.05 in place of 2001.05.
    const auto after = full_dump(*m_pool);
    run_migrations(*m_pool);
    EXPECT_EQ(full_dump(*m_pool), after);
}

// Rows a release without the kept figures (support/kept_figures.h) wrote, whose balance and
// low-stock count it read from every row.
const std::vector<const char*> k_figures_read_from_every_row = {
    "INSERT INTO items (id, name, category, low_stock_threshold) VALUES (1, 'Bun', 'G', 5), (2, "
    "'Pie', 'G', 5), (3, 'Tart', 'G', 5)",
    "INSERT INTO stock (item_id, current_quantity) VALUES (1, 4), (2, 6)",
    "INSERT INTO cash_flow (date, type, amount, payment_method) VALUES ('2026-03-01', 'IN', 0.1, "
    "'cash'), ('2026-03-01', 'IN', 0.2, 'cash'), ('2026-03-02', 'OUT', 10.05, 'cash'), "
    "('2026-03-02', 'IN', 20.5, 'online'), ('2026-03-03', 'OUT', 0.5, 'online')",
};

// The cash book of a release that took all money for drawer cash. Orders: 1 paid online, 2 in
// cash, 3 on credit, 10 in cash (its row must not be taken for order 1's). Single sales 1 (cash)
// and 2 (online) are of the same day, amount and item; sale 3 is online, its row's quantity as an
// older release wrote it.
const std::vector<const char*> k_cash_book_without_methods = {
    "ALTER TABLE cash_flow DROP COLUMN payment_method",
    "INSERT INTO items (id, name, category) VALUES (1, 'Bun', 'G')",
    "INSERT INTO orders (id, date, payment_method, total_amount) VALUES (1, '2026-03-01', "
    "'online', 20), (2, '2026-03-01', 'cash', 10), (3, '2026-03-01', 'credit', 30), (10, "
    "'2026-03-01', 'cash', 5)",
    "INSERT INTO sales (id, item_id, date, quantity, selling_price, total_amount, "
    "payment_method) VALUES (1, 1, '2026-03-01', 2, 5, 10, 'cash'), (2, 1, '2026-03-01', 2, 5, "
    "10, 'online'), (3, 1, '2026-03-01', 0.30000000000000004, 10, 3.0000000000000004, 'online')",
    "INSERT INTO cash_flow (id, date, type, category, amount, description) VALUES "
    "(1, '2026-03-01', 'IN', 'Sales', 20, 'Order #1: Bun x4'), "
    "(2, '2026-03-01', 'IN', 'Sales', 10, 'Order #2: Bun x2'), "
    "(3, '2026-03-01', 'IN', 'Sales', 5, 'Order #10 (Seeded)'), "
    "(4, '2026-03-01', 'OUT', 'Sales Return', 5, 'Refund for Order #1 (Partial return)'), "
    "(5, '2026-03-01', 'OUT', 'Sales Return', 5, 'Refund for Order #3 (Partial return)'), "
    "(6, '2026-03-01', 'IN', 'Sales', 10, 'Sale: Bun x 2'), "
    "(7, '2026-03-01', 'IN', 'Sales', 10, 'Sale: Bun x 2'), "
    "(8, '2026-03-01', 'IN', 'Sales', 3.0000000000000004, 'Sale: Bun x 0.30000000000000004'), "
    "(9, '2026-03-01', 'IN', 'Credit Payment', 30, 'Credit payment for Order #3: Bun x3'), "
    "(10, '2026-03-01', 'IN', 'Other Income', 7, 'Order #1 tip'), "
    "(11, '2026-03-01', 'OUT', 'Sales', 20, 'Order #1: Bun x4'), "
    "(12, '2026-03-01', 'IN', 'Sales', 10, 'Sale: Bun x 3')",
};

// Each older cash book row is matched by its text to the order or sale it books and takes that
// one's payment method. A row that matches nothing, or a credit order, stays at cash.
TEST_F(MigrationsTest, OldCashBookRowsTakeTheMethodOfWhatTheyBook) {
    m_pool = init_database(url());
    for (const std::string& sql : testing::k_without_kept_figures) run(sql);
    // The list begins by dropping payment_method, so the rows it inserts carry no method and the
    // upgrade has only their description, amount, date, type and category to go by.
    for (const char* sql : k_cash_book_without_methods) run(sql);
    m_pool.reset();
    start_twice();
    EXPECT_EQ(column_named(columns_of(*m_pool, "cash_flow"), "payment_method"),
              "payment_method TEXT notnull=1 default='cash' pk=0");
    // Rows 6 and 7 read the same and fit both sale 1 and sale 2. Each sale is used once and in
    // order, so the first row gets cash and the second online; without that rule both would get
    // the method of sale 1.
    EXPECT_EQ(rows_of(*m_pool, "SELECT id, payment_method FROM cash_flow ORDER BY id"),
              (std::vector<std::string>{
                  "i:1 | t:online",  // order 1's sale
                  "i:2 | t:cash",    // order 2's sale
                  "i:3 | t:cash",    // order 10, not order 1
                  "i:4 | t:online",  // order 1's refund
                  "i:5 | t:cash",    // a credit order's refund
                  "i:6 | t:cash",    // the first matching sale, 1
                  "i:7 | t:online",  // the next, 2
                  "i:8 | t:online",  // sale 3, its quantity read back
                  "i:9 | t:cash",    // a credit payment
                  "i:10 | t:cash",   // another category
                  "i:11 | t:cash",   // a "Sales" row that is money out
                  "i:12 | t:cash",   // no sale of that quantity
              }));
    // The upgraded file has the column already, so another run must leave the methods found above
    // as they are and not match the rows again.
    const auto after = full_dump(*m_pool);
    run_migrations(*m_pool);
    EXPECT_EQ(full_dump(*m_pool), after);
}

// Checks that figures now kept in tables of their own start from the rows an older file holds, and
// then follow the changes made to those rows.
TEST_F(MigrationsTest, AnOlderFileKeepsItsBalanceAndLowStockCount) {
    m_pool = init_database(url());
    // Takes the file back to a release without the kept figures before the rows are written, so
    // that the upgrade has to work them out from rows already there.
    for (const std::string& sql : testing::k_without_kept_figures) run(sql);
    for (const char* sql : k_figures_read_from_every_row) run(sql);
    m_pool.reset();
    start_twice();
    auto connection = m_pool->acquire();
    // Drawer cash is 0.1 + 0.2 - 10.05 = -9.75, and online money 20.5 - 0.5 = 20. The comparison
    // is exact: adding 0.1 and 0.2 as doubles gives 0.30000000000000004, which would not equal the
    // 0.3 expected here.
    EXPECT_EQ(cash_balance(*connection), (json{{"balance", -9.75},
                                               {"total_in", 0.3},
                                               {"total_out", 10.05},
                                               {"online_balance", 20.0},
                                               {"online_in", 20.5},
                                               {"online_out", 0.5}}));
    // The balance above could also be right if it were summed from every row. This asks for the
    // kept totals themselves.
    EXPECT_TRUE(kept_cash_book_cents(*connection).has_value());
    // Bun has 4 of 5 and Tart has no stock row, which counts as 0, so both are low; Pie with 6 is
    // not.
    EXPECT_EQ(low_stock_count(*connection), 2);
    // Rows written after the upgrade count as well.
    execute(*connection, "UPDATE stock SET current_quantity = 1 WHERE item_id = 2");
    // This row is the only online money that went out. Removing it has to raise the online balance
    // from 20 to 20.5, so a delete is taken back out of the totals.
    execute(*connection, "DELETE FROM cash_flow WHERE amount = 0.5");
    // Pie fell from 6 to 1, below its threshold of 5, and joins Bun and Tart.
    EXPECT_EQ(low_stock_count(*connection), 3);
    EXPECT_EQ(cash_balance(*connection).at("online_balance"), 20.5);
}

// SQLite treats Price and price as the same column, but this helper compares the names letter by
// letter. A caller has to give the name just as the table declares it.
TEST(ColumnExists, AnswersByExactName) {
    testing::TempDir dir;
    auto pool = DbPool::connect(PoolOptions{.file = dir.path() / "business.db"});
    {
        // The block gives the connection back before column_exists, which is handed the pool, asks
        // for one itself.
        auto connection = pool->acquire();
        execute(*connection, "CREATE TABLE t (name TEXT, Price REAL)");
    }
    EXPECT_TRUE(column_exists(*pool, "t", "name"));
    EXPECT_TRUE(column_exists(*pool, "t", "Price"));
    EXPECT_FALSE(column_exists(*pool, "t", "price"));
    EXPECT_FALSE(column_exists(*pool, "t", "missing"));
    // A table that does not exist is answered with false and not with an error, so a false alone
    // does not tell whether the table is there.
    EXPECT_FALSE(column_exists(*pool, "no_such_table", "name"));
}

// The names cover a quote with further SQL, an empty name, a leading digit, a space and a
// semicolon. Names of tables and columns cannot be bound as parameters, so they are checked before
// they become part of a statement.
TEST(ColumnExists, NamesThatAreNotPlainAreRefusedBeforeAnyStatement) {
    testing::TempDir dir;
    auto pool = DbPool::connect(PoolOptions{.file = dir.path() / "business.db"});
    for (const char* name : {"t') UNION SELECT sql FROM sqlite_master --", "", "1t", "a b", "t;"}) {
        // The file has no tables, and a plain name would simply give false here. The error
        // therefore comes from the check of the name.
        EXPECT_THROW(column_exists(*pool, name, "name"), CommandError) << name;
        EXPECT_THROW(add_column_if_missing(*pool, "t", name, "TEXT"), CommandError) << name;
    }
}

// Only the name decides whether a column is added. An existing column keeps its type and default
// even when the call asks for others, so this helper cannot be used to change a definition.
TEST(AddColumnIfMissing, AddsOnceAndKeepsAnExistingColumn) {
    testing::TempDir dir;
    auto pool = DbPool::connect(PoolOptions{.file = dir.path() / "business.db"});
    {
        auto connection = pool->acquire();
        execute(*connection, "CREATE TABLE t (a TEXT DEFAULT 'x')");
    }
    add_column_if_missing(*pool, "t", "b", "REAL DEFAULT 0");
    // Column b exists from the call above, so this one does nothing and b stays REAL with the
    // default 0.
    add_column_if_missing(*pool, "t", "b", "TEXT");
    // The same holds for a column the table was created with: a stays TEXT with the default 'x'.
    add_column_if_missing(*pool, "t", "a", "INTEGER");
    EXPECT_EQ(columns_of(*pool, "t"),
              (std::vector<std::string>{"a TEXT notnull=0 default='x' pk=0",
                                        "b REAL notnull=0 default=0 pk=0"}));
    try {
        // Here a missing table is an error, unlike in column_exists: the column counts as missing,
        // the ALTER TABLE is tried, and the database's own message reaches the caller.
        add_column_if_missing(*pool, "no_such_table", "b", "TEXT");
        FAIL() << "expected the database's error";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "no such table: no_such_table");
    }
}

}  // namespace
}  // namespace tillora::db
