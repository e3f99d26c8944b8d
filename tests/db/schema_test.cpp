/*
 * Pins down the database that start-up leaves behind: its tables, columns, indexes, references,
 * default rows and journal mode, and what a repeated or a broken run does to it. The structure
 * checks read SQLite's own catalogue through helpers that return values as tagged text, and
 * compare it in order with the golden lists below, so a change of schema has to be written into
 * those lists too. SchemaTest opens one file per test with init_database. The tests that loop over
 * cases make a database for each case instead, so the rows and ids of one case can't reach the
 * next.
 */
#include "db/schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/init_database.h"
#include "db/query.h"
#include "support/sqlite_inspect.h"
#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

using tillora::testing::columns_of;
using tillora::testing::full_dump;
using tillora::testing::rows_of;
using tillora::testing::tables_of;
using tillora::testing::value_of;

// One expected table, compared with what the catalogue reports. A column line holds the name,
// declared type, NOT NULL flag, default and place in the primary key. default=none means that no
// default was declared, while default=NULL means one was written out as NULL; text defaults keep
// their SQL quotes. pk counts from 1 within a key of several columns, so cash_book_totals has
// account as pk=1 and type as pk=2, and pk=0 is a column outside the key.
struct TableShape {
    std::string name;
    // Kept in the table's own order, because the whole vector is compared: a column added in the
    // middle or moved fails the test even when the set of names is right.
    std::vector<std::string> columns;
};

// The finished schema, table by table in creation order.
const std::vector<TableShape> k_golden_tables = {
    {"items",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "name TEXT notnull=1 default=none pk=0",
         "category TEXT notnull=1 default=none pk=0",
         "cost_price REAL notnull=1 default=0 pk=0",
         "selling_price REAL notnull=1 default=0 pk=0",
         "unit_type TEXT notnull=1 default='piece' pk=0",
         "status TEXT notnull=1 default='active' pk=0",
         "low_stock_threshold INTEGER notnull=0 default=10 pk=0",
         "barcode TEXT notnull=0 default=NULL pk=0",
         "image_path TEXT notnull=0 default=NULL pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"categories",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "name TEXT notnull=1 default=none pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"production",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "item_id INTEGER notnull=1 default=none pk=0",
         "date DATE notnull=1 default=none pk=0",
         "quantity REAL notnull=1 default=none pk=0",
         "total_cost REAL notnull=1 default=none pk=0",
         "notes TEXT notnull=0 default=none pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"sales",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "item_id INTEGER notnull=1 default=none pk=0",
         "date DATE notnull=1 default=none pk=0",
         "quantity REAL notnull=1 default=none pk=0",
         "selling_price REAL notnull=1 default=none pk=0",
         "total_amount REAL notnull=1 default=none pk=0",
         "payment_method TEXT notnull=1 default='cash' pk=0",
         "notes TEXT notnull=0 default=none pk=0",
         "customer_id INTEGER notnull=0 default=NULL pk=0",
         "order_id INTEGER notnull=0 default=NULL pk=0",
         "item_discount REAL notnull=0 default=0 pk=0",
         "cost_price REAL notnull=0 default=0 pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"cash_flow",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "date DATE notnull=1 default=none pk=0",
         "type TEXT notnull=1 default=none pk=0",
         "category TEXT notnull=0 default=none pk=0",
         "amount REAL notnull=1 default=none pk=0",
         "description TEXT notnull=0 default=none pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "payment_method TEXT notnull=1 default='cash' pk=0",
     }},
    {"stock",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "item_id INTEGER notnull=1 default=none pk=0",
         "current_quantity REAL notnull=1 default=0 pk=0",
         "last_updated DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"reports",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "date DATE notnull=1 default=none pk=0",
         "file_path TEXT notnull=1 default=none pk=0",
         "uploaded_to_drive INTEGER notnull=0 default=0 pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"customers",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "name TEXT notnull=1 default=none pk=0",
         "phone TEXT notnull=1 default=none pk=0",
         "address TEXT notnull=0 default=none pk=0",
         "status TEXT notnull=1 default='active' pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"orders",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "date DATE notnull=1 default=none pk=0",
         "customer_id INTEGER notnull=0 default=none pk=0",
         "payment_method TEXT notnull=1 default='cash' pk=0",
         "subtotal REAL notnull=1 default=0 pk=0",
         "total_amount REAL notnull=1 default=0 pk=0",
         "item_count INTEGER notnull=1 default=0 pk=0",
         "notes TEXT notnull=0 default=none pk=0",
         "status TEXT notnull=0 default='completed' pk=0",
         "discount_percent REAL notnull=0 default=0 pk=0",
         "discount_amount REAL notnull=0 default=0 pk=0",
         "tax_name TEXT notnull=0 default=NULL pk=0",
         "tax_rate REAL notnull=0 default=0 pk=0",
         "tax_amount REAL notnull=0 default=0 pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "amount_owed REAL notnull=0 default=NULL pk=0",
     }},
    {"settings",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "bakery_name TEXT notnull=0 default='My Business' pk=0",
         "business_name TEXT notnull=0 default='My Business' pk=0",
         "business_type TEXT notnull=0 default='manufacturing' pk=0",
         "currency TEXT notnull=0 default='PKR' pk=0",
         "auto_excel_generation INTEGER notnull=0 default=1 pk=0",
         "low_stock_alert INTEGER notnull=0 default=1 pk=0",
         "google_drive_connected INTEGER notnull=0 default=0 pk=0",
         "pin_hash TEXT notnull=0 default=NULL pk=0",
         "pin_enabled INTEGER notnull=0 default=0 pk=0",
         "receipt_header TEXT notnull=0 default='' pk=0",
         "receipt_footer TEXT notnull=0 default='Thank you for your purchase!' pk=0",
         "receipt_footer_description TEXT notnull=0 default='' pk=0",
         "receipt_logo_path TEXT notnull=0 default=NULL pk=0",
         "credit_enabled INTEGER notnull=0 default=1 pk=0",
         "theme_color TEXT notnull=0 default='#3B82F6' pk=0",
         "logo_path TEXT notnull=0 default=NULL pk=0",
         "language TEXT notnull=0 default='en' pk=0",
         "onboarding_completed INTEGER notnull=0 default=0 pk=0",
         "tax_enabled INTEGER notnull=0 default=0 pk=0",
         "tax_name TEXT notnull=0 default='Tax' pk=0",
         "tax_rate REAL notnull=0 default=0 pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"returns",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "order_id INTEGER notnull=1 default=none pk=0",
         "return_date DATE notnull=1 default=none pk=0",
         "return_type TEXT notnull=1 default='full' pk=0",
         "total_amount REAL notnull=1 default=0 pk=0",
         "reason TEXT notnull=0 default=none pk=0",
         "notes TEXT notnull=0 default=none pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"return_items",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "return_id INTEGER notnull=1 default=none pk=0",
         "item_id INTEGER notnull=1 default=none pk=0",
         "item_name TEXT notnull=1 default=none pk=0",
         "quantity REAL notnull=1 default=none pk=0",
         "unit_price REAL notnull=1 default=none pk=0",
         "total_amount REAL notnull=1 default=none pk=0",
     }},
    {"pins",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "name TEXT notnull=1 default=none pk=0",
         "pin_hash TEXT notnull=1 default=none pk=0",
         "is_admin INTEGER notnull=0 default=0 pk=0",
         "active INTEGER notnull=0 default=1 pk=0",
         "created_by INTEGER notnull=0 default=none pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
         "updated_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"pin_permissions",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "pin_id INTEGER notnull=1 default=none pk=0",
         "permission TEXT notnull=1 default=none pk=0",
         "allowed INTEGER notnull=0 default=1 pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"taxes",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "name TEXT notnull=1 default=none pk=0",
         "rate REAL notnull=1 default=0 pk=0",
         "enabled INTEGER notnull=1 default=1 pk=0",
         "sort_order INTEGER notnull=1 default=0 pk=0",
         "created_at DATETIME notnull=0 default=CURRENT_TIMESTAMP pk=0",
     }},
    {"order_taxes",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "order_id INTEGER notnull=1 default=none pk=0",
         "tax_name TEXT notnull=1 default=none pk=0",
         "tax_rate REAL notnull=1 default=0 pk=0",
         "tax_amount REAL notnull=1 default=0 pk=0",
     }},
    // Made by an upgrade step, after the schema's own tables.
    {"pin_failures",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "failed_at_ms INTEGER notnull=1 default=none pk=0",
     }},
    {"pin_salt",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "salt TEXT notnull=1 default=none pk=0",
     }},
    {"order_keys",
     {
         "order_key TEXT notnull=0 default=none pk=1",
         "order_id INTEGER notnull=1 default=none pk=0",
         "sale_fingerprint TEXT notnull=0 default=NULL pk=0",
     }},
    {"payment_keys",
     {
         "payment_key TEXT notnull=0 default=none pk=1",
         "payment_id INTEGER notnull=1 default=none pk=0",
         "order_id INTEGER notnull=0 default=NULL pk=0",
         "asked_amount REAL notnull=0 default=NULL pk=0",
     }},
    {"change_counters",
     {
         "id INTEGER notnull=0 default=none pk=1",
         "name TEXT notnull=1 default=none pk=0",
         "version INTEGER notnull=1 default=0 pk=0",
     }},
    {"cash_book_totals",
     {
         "account TEXT notnull=1 default=none pk=1",
         "type TEXT notnull=1 default=none pk=2",
         "cents INTEGER notnull=1 default=0 pk=0",
         "off_cent_rows INTEGER notnull=1 default=0 pk=0",
     }},
    {"low_stock_rows",
     {
         "item_id INTEGER notnull=1 default=none pk=1",
         "stock_id INTEGER notnull=1 default=none pk=2",
     }},
};

// The indexes named by the schema and the upgrade steps, in the order a new file gets them:
// name, table, key columns, unique, partial.
const std::vector<std::string> k_golden_indexes = {
    "idx_production_date production(date) unique=0 partial=0",
    "idx_production_item production(item_id) unique=0 partial=0",
    "idx_sales_date sales(date) unique=0 partial=0",
    "idx_sales_item sales(item_id) unique=0 partial=0",
    "idx_cash_flow_date cash_flow(date) unique=0 partial=0",
    "idx_items_status items(status) unique=0 partial=0",
    "idx_customers_phone customers(phone) unique=0 partial=0",
    "idx_customers_status customers(status) unique=0 partial=0",
    "idx_orders_date orders(date) unique=0 partial=0",
    "idx_orders_customer orders(customer_id) unique=0 partial=0",
    "idx_returns_order returns(order_id) unique=0 partial=0",
    "idx_returns_date returns(return_date) unique=0 partial=0",
    "idx_return_items_return return_items(return_id) unique=0 partial=0",
    "idx_pins_active pins(active) unique=0 partial=0",
    "idx_pins_is_admin pins(is_admin) unique=0 partial=0",
    "idx_pin_permissions_pin pin_permissions(pin_id) unique=0 partial=0",
    "idx_order_taxes_order order_taxes(order_id) unique=0 partial=0",
    "idx_sales_order sales(order_id) unique=0 partial=0",
    "idx_sales_customer sales(customer_id) unique=0 partial=0",
    "idx_items_barcode items(barcode) unique=1 partial=1",
    "idx_items_created_at items(created_at) unique=0 partial=0",
    "idx_orders_date_created orders(date,created_at) unique=0 partial=0",
    "idx_orders_range_counts "
    "orders(date,payment_method,customer_id,status,item_count,subtotal,discount_amount,tax_amount) "
    "unique=0 partial=0",
    "idx_cash_flow_description cash_flow(category,type,description) unique=0 partial=0",
    "idx_items_category_name items(category,name) unique=0 partial=0",
    "idx_items_status_category_name items(status,category,name) unique=0 partial=0",
    "idx_items_barcode_nocase items(barcode) unique=0 partial=0",
    "idx_items_name_nocase items(name) unique=0 partial=0",
    "idx_items_category_nocase items(category,name) unique=0 partial=0",
    "idx_items_cost_price items(cost_price) unique=0 partial=0",
    "idx_items_selling_price items(selling_price) unique=0 partial=0",
    "idx_items_unit_type_nocase items(unit_type) unique=0 partial=0",
    "idx_items_low_stock_threshold items(low_stock_threshold) unique=0 partial=0",
    "idx_orders_credit_date orders(date) unique=0 partial=1",
    "idx_orders_credit_customer "
    "orders(customer_id,total_amount,amount_owed,created_at,payment_method,status) unique=0 "
    "partial=1",
};

// The indexes SQLite makes for UNIQUE column and table constraints.
const std::vector<std::string> k_golden_unique_constraints = {
    "items(name)",
    "categories(name)",
    "stock(item_id)",
    "reports(date)",
    "customers(phone)",
    "pins(pin_hash)",
    "pin_permissions(pin_id,permission)",
    "change_counters(name)",
};

// Table, column, parent table, parent column, on delete.
const std::vector<std::string> k_golden_references = {
    "production.item_id -> items.id on delete NO ACTION",
    "sales.item_id -> items.id on delete NO ACTION",
    "stock.item_id -> items.id on delete NO ACTION",
    "orders.customer_id -> customers.id on delete NO ACTION",
    "returns.order_id -> orders.id on delete NO ACTION",
    "return_items.return_id -> returns.id on delete NO ACTION",
    "return_items.item_id -> items.id on delete NO ACTION",
    "pins.created_by -> pins.id on delete NO ACTION",
    "pin_permissions.pin_id -> pins.id on delete CASCADE",
    "order_taxes.order_id -> orders.id on delete CASCADE",
    "order_keys.order_id -> orders.id on delete CASCADE",
    "payment_keys.payment_id -> cash_flow.id on delete CASCADE",
};

// Every settings column but the two timestamps.
constexpr std::string_view k_settings_without_times =
    "SELECT id, bakery_name, business_name, business_type, currency, auto_excel_generation, "
    "low_stock_alert, google_drive_connected, pin_hash, pin_enabled, receipt_header, "
    "receipt_footer, "
    "receipt_footer_description, receipt_logo_path, credit_enabled, theme_color, logo_path, "
    "language, "
    "onboarding_completed, tax_enabled, tax_name, tax_rate FROM settings";

class SchemaTest : public ::testing::Test {
  protected:
    // Runs the whole start-up and not just create_tables, so a test begins with the upgrade steps
    // done and the default rows in place.
    void SetUp() override { m_pool = init_database(database_url(file().string())); }

    // Gives the same path on each call within a test. The tests that drop the pool and start up
    // again depend on this to find the data they left.
    std::filesystem::path file() const { return m_dir.path() / "business.db"; }

    // The database's error for `sql`, or "" when it runs.
    std::string error_of(std::string_view sql) {
        // The connection goes back to the pool when the function returns, so a caller can follow
        // up with a query of its own. An exception of another type than CommandError is not turned
        // into text and fails the test.
        auto connection = m_pool->acquire();
        try {
            execute(*connection, sql);
            return "";
        } catch (const CommandError& error) {
            return error.what();
        }
    }

    // Unlike error_of, this lets the exception out, so a setup statement that is refused fails the
    // test there instead of leaving later checks to run on the wrong rows.
    void run(std::string_view sql) {
        auto connection = m_pool->acquire();
        execute(*connection, sql);
    }

    // Describes each index on one line, in the form of the golden list. An index on two columns
    // comes out as "idx_orders_date_created orders(date,created_at) unique=0 partial=0".
    std::vector<std::string> named_indexes() {
        auto connection = m_pool->acquire();
        return fetch_all(
            *connection,
            "SELECT m.name, m.tbl_name, l.\"unique\", l.partial, "
            "(SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_xinfo(m.name) "
            "WHERE key = 1 ORDER BY seqno)) AS key_columns "
            "FROM sqlite_master m JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name "
            "WHERE m.type = 'index' AND m.name LIKE 'idx_%' ORDER BY m.rowid",
            {}, [](const Row& row) {
                return row.text("name") + " " + row.text("tbl_name") + "(" +
                       row.text("key_columns") +
                       ") unique=" + std::to_string(row.integer("unique")) +
                       " partial=" + std::to_string(row.integer("partial"));
            });
    }

    testing::TempDir m_dir;
    // Declared after the directory, so it is destroyed first, while the directory object still
    // exists. Tests that start up a second time reset it before they open the file again.
    std::shared_ptr<DbPool> m_pool;
};

// Names are compared as one ordered list first, so a missing, extra or misplaced table shows up
// even if the columns of the others are right. The columns are then checked table by table, with
// the table's name in the failure message.
TEST_F(SchemaTest, ANewFileHasTheTwentyThreeTablesWithTheirColumnsInOrder) {
    std::vector<std::string> expected_names;
    for (const auto& table : k_golden_tables) expected_names.push_back(table.name);
    EXPECT_EQ(tables_of(*m_pool), expected_names);
    for (const auto& table : k_golden_tables) {
        EXPECT_EQ(columns_of(*m_pool, table.name), table.columns) << "table " << table.name;
    }
}

// With AUTOINCREMENT, SQLite remembers the highest id a table has used and goes on from there,
// even after that row is deleted. The test looks for the keyword in each table's definition and
// then tries the effect on one table. SQLite's own bookkeeping tables are left out by the NOT
// LIKE.
TEST_F(SchemaTest, EveryKeyButTheSettingsOneIsNeverGivenOutAgain) {
    auto connection = m_pool->acquire();
    const auto tables = fetch_all(
        *connection,
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {},
        [](const Row& row) { return std::pair(row.text("name"), row.text("sql")); });
    for (const auto& [name, sql] : tables) {
        // sqlite_master keeps the text of the CREATE statement, so this search depends on the
        // exact spelling and spacing. A new table that writes its key in another way counts as
        // having no AUTOINCREMENT and must be added to the exceptions below.
        const bool autoincrement =
            sql.find("id INTEGER PRIMARY KEY AUTOINCREMENT") != std::string::npos;
        // The settings row and the PIN salt row are always row 1; a checkout or payment key is
        // the till's own text; the kept figures are keyed by what they count.
        EXPECT_EQ(autoincrement, name != "settings" && name != "pin_salt" && name != "order_keys" &&
                                     name != "payment_keys" && name != "cash_book_totals" &&
                                     name != "low_stock_rows")
            << name;
    }
    // The new file holds General as 1 and Other as 2. Deleting Other removes the highest id, and a
    // plain INTEGER PRIMARY KEY would then give 2 to the next row; AUTOINCREMENT gives 3.
    execute(*connection, "DELETE FROM categories WHERE name = 'Other'");
    execute(*connection, "INSERT INTO categories (name) VALUES ('Bread')");
    // This query takes a second connection while the first is still held. It sees the insert
    // because a statement run outside a transaction commits by itself.
    EXPECT_EQ(value_of(*m_pool, "SELECT id FROM categories WHERE name = 'Bread'"), "i:3");
}

TEST_F(SchemaTest, ANewFileHasAllThirtyThreeIndexesAfterStartUp) {
    EXPECT_EQ(named_indexes(), k_golden_indexes);
    // The partial flag tells that an index has a WHERE clause but not which one, so the full text
    // is compared here. Rows without a barcode stay out of this index, which ties the uniqueness
    // to barcodes that are really set.
    EXPECT_EQ(
        value_of(*m_pool, "SELECT sql FROM sqlite_master WHERE name = 'idx_items_barcode'"),
        "t:CREATE UNIQUE INDEX idx_items_barcode ON items(barcode) WHERE barcode IS NOT NULL");
    // SQLite uses a partial index only where the query's own conditions imply the index's WHERE
    // clause. A changed condition here could therefore leave queries correct but without their
    // index, and no other check in this test would notice.
    EXPECT_EQ(
        value_of(*m_pool, "SELECT sql FROM sqlite_master WHERE name = 'idx_orders_credit_date'"),
        "t:CREATE INDEX idx_orders_credit_date ON orders(date) WHERE payment_method = 'credit' AND "
        "status != 'returned'");
}

TEST_F(SchemaTest, UniqueConstraintsHaveTheirIndexes) {
    // Origin 'u' marks an index made for a UNIQUE constraint. Those made by CREATE INDEX have
    // origin 'c' and those of a primary key 'pk', so the text key of order_keys does not appear.
    // Tables come in order of creation, and a table's own indexes by name.
    const auto found =
        rows_of(*m_pool,
                "SELECT m.name || '(' || (SELECT group_concat(name, ',') FROM (SELECT name FROM "
                "pragma_index_xinfo(l.name) WHERE key = 1 ORDER BY seqno)) || ')' "
                "FROM sqlite_master m JOIN pragma_index_list(m.name) l "
                "WHERE m.type = 'table' AND l.origin = 'u' ORDER BY m.rowid, l.name");
    std::vector<std::string> expected;
    // The helper marks a text value with "t:", so the golden text needs the same prefix before the
    // two lists can be equal.
    for (const auto& text : k_golden_unique_constraints) expected.push_back("t:" + text);
    EXPECT_EQ(found, expected);
}

TEST_F(SchemaTest, ReferencesAndTheirDeleteActions) {
    // SQLite numbers a table's foreign keys from the last declared to the first, so sorting by id
    // downwards restores the order of declaration: return_items lists return_id before item_id.
    // The comparison also shows what is not declared. sales.order_id, sales.customer_id and
    // payment_keys.order_id are missing from the golden list, so adding a reference to one of them
    // fails here.
    const auto found =
        rows_of(*m_pool,
                "SELECT m.name || '.' || f.\"from\" || ' -> ' || f.\"table\" || '.' || f.\"to\" || "
                "' on delete ' || f.on_delete "
                "FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
                "WHERE m.type = 'table' ORDER BY m.rowid, f.id DESC");
    std::vector<std::string> expected;
    for (const auto& text : k_golden_references) expected.push_back("t:" + text);
    EXPECT_EQ(found, expected);
}

// The settings row is compared in two parts. The columns with fixed defaults must match exactly,
// while the two timestamps differ from run to run and are checked for their form, for being equal
// and for lying within 60 seconds of the current time.
TEST_F(SchemaTest, ANewFileHasTheDefaultSettingsRowAndCategories) {
    auto settings = rows_of(*m_pool, k_settings_without_times);
    // ASSERT ends the test here when the row is missing, before settings[0] is read.
    ASSERT_EQ(settings.size(), 1u);
    // The letter before a value is its storage class: i for integer, t for text, r for real. NULL
    // has no letter, so a logo path that was never set can't be mistaken for a text. The tax rate
    // must come back as r:0, because its column is REAL.
    EXPECT_EQ(
        settings[0],
        "i:1 | t:My Business | t:My Business | t:manufacturing | t:PKR | i:1 | i:1 | i:0 | null | "
        "i:0 | t: | t:Thank you for your purchase! | t: | null | i:1 | t:#3B82F6 | null | t:en | "
        "i:0 | i:0 | t:Tax | r:0");
    // Both timestamps are the database's UTC time of the insert.
    EXPECT_EQ(
        value_of(*m_pool,
                 "SELECT created_at = updated_at AND created_at GLOB "
                 "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
                 "AND abs(strftime('%s', 'now') - strftime('%s', created_at)) < 60 FROM settings"),
        "i:1");
    // The ids matter as well as the names: other tests count on General being 1 and Other being 2,
    // and so on the next category getting 3.
    EXPECT_EQ(rows_of(*m_pool, "SELECT id, name FROM categories ORDER BY id"),
              (std::vector<std::string>{"i:1 | t:General", "i:2 | t:Other"}));
}

// Start-up runs on each launch over a file that already has data, so it must be repeatable. The
// first half repeats create_tables on the open pool, the second half the whole of init_database on
// the same file.
TEST_F(SchemaTest, ASecondRunChangesNothing) {
    const auto before = full_dump(*m_pool);
    create_tables(*m_pool);
    EXPECT_EQ(full_dump(*m_pool), before);
    // The old pool is dropped before the file is opened again, so the last dump is read through
    // the connections of the new start-up.
    m_pool.reset();
    m_pool = init_database(database_url(file().string()));
    EXPECT_EQ(full_dump(*m_pool), before);
}

TEST_F(SchemaTest, AUserCategoryIsKeptAndTheDefaultsAreNotRestored) {
    run("DELETE FROM categories");
    run("INSERT INTO categories (name) VALUES ('Cakes')");
    // The table holds one row at this point, and neither default name is in it. The run must leave
    // it so: adding a default merely because its name is missing would bring back categories the
    // user had deleted.
    create_tables(*m_pool);
    // Cakes has id 3 because the two deleted defaults had used 1 and 2. Finding just this row
    // shows that neither of them was put back.
    EXPECT_EQ(rows_of(*m_pool, "SELECT id, name FROM categories ORDER BY id"),
              (std::vector<std::string>{"i:3 | t:Cakes"}));
}

// Settings work the other way round from categories: a missing row is filled in again at start-up.
// The fresh row is read before the delete, so the comparison needs no second copy of the default
// values.
TEST_F(SchemaTest, ADeletedSettingsRowComesBackWithTheDefaults) {
    const auto fresh = rows_of(*m_pool, k_settings_without_times);
    run("DELETE FROM settings");
    m_pool.reset();
    m_pool = init_database(database_url(file().string()));
    EXPECT_EQ(rows_of(*m_pool, k_settings_without_times), fresh);
    // The new row has its own time of insertion, which can differ from that of the first row, so
    // it is enough that both timestamps are set.
    EXPECT_EQ(
        value_of(*m_pool, "SELECT created_at IS NOT NULL AND updated_at IS NOT NULL FROM settings"),
        "i:1");
}

TEST_F(SchemaTest, TheSettingsTableRefusesASecondRow) {
    // An id of 2 is free, so the primary key would accept it; the CHECK on the column is what
    // refuses the row. The count afterwards shows that the refused insert left nothing behind.
    EXPECT_EQ(error_of("INSERT INTO settings (id) VALUES (2)"), "CHECK constraint failed: id = 1");
    EXPECT_EQ(value_of(*m_pool, "SELECT COUNT(*) FROM settings"), "i:1");
}

// Each case runs its statements on a new database and tries the last one. New files also make the
// ids predictable: the permission and stock cases refer to row 1 without setting it, which holds
// because the pin or product before them is the first in its table.
TEST(SchemaUniqueness, RefusedAndAllowedRows) {
    struct Case {
        const char* what;
        std::vector<const char*> statements;  // the last one is tried
        const char* error;                    // "" when it must succeed
    };
    // The category case has a single statement, since start-up has already inserted General and
    // one more insert is enough to collide. The case without barcodes both omits the column and
    // writes NULL, and all three rows must be accepted.
    const Case cases[] = {
        {"two products with one barcode",
         {"INSERT INTO items (name, category, barcode) VALUES ('a', 'General', '123')",
          "INSERT INTO items (name, category, barcode) VALUES ('b', 'General', '123')"},
         "UNIQUE constraint failed: items.barcode"},
        {"products without barcode",
         {"INSERT INTO items (name, category) VALUES ('a', 'General')",
          "INSERT INTO items (name, category) VALUES ('b', 'General')",
          "INSERT INTO items (name, category, barcode) VALUES ('c', 'General', NULL)"},
         ""},
        {"two products with one name",
         {"INSERT INTO items (name, category) VALUES ('a', 'General')",
          "INSERT INTO items (name, category) VALUES ('a', 'Other')"},
         "UNIQUE constraint failed: items.name"},
        {"two customers with one phone",
         {"INSERT INTO customers (name, phone) VALUES ('a', '0300')",
          "INSERT INTO customers (name, phone) VALUES ('b', '0300')"},
         "UNIQUE constraint failed: customers.phone"},
        {"two categories with one name",
         {"INSERT INTO categories (name) VALUES ('General')"},
         "UNIQUE constraint failed: categories.name"},
        {"two PIN users with one digest",
         {"INSERT INTO pins (name, pin_hash) VALUES ('a', 'd')",
          "INSERT INTO pins (name, pin_hash) VALUES ('b', 'd')"},
         "UNIQUE constraint failed: pins.pin_hash"},
        {"one permission twice",
         {"INSERT INTO pins (name, pin_hash) VALUES ('a', 'd')",
          "INSERT INTO pin_permissions (pin_id, permission) VALUES (1, 'sales')",
          "INSERT INTO pin_permissions (pin_id, permission) VALUES (1, 'sales')"},
         "UNIQUE constraint failed: pin_permissions.pin_id, pin_permissions.permission"},
        {"two stock rows for one product",
         {"INSERT INTO items (name, category) VALUES ('a', 'General')",
          "INSERT INTO stock (item_id) VALUES (1)", "INSERT INTO stock (item_id) VALUES (1)"},
         "UNIQUE constraint failed: stock.item_id"},
        {"two reports for one date",
         {"INSERT INTO reports (date, file_path) VALUES ('2024-01-01', 'a')",
          "INSERT INTO reports (date, file_path) VALUES ('2024-01-01', 'b')"},
         "UNIQUE constraint failed: reports.date"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        auto pool = init_database(database_url((dir.path() / "business.db").string()));
        auto connection = pool->acquire();
        // Runs all but the last statement. Writing i + 1 < size() avoids subtracting from an
        // unsigned size; with one statement, 1 < 1 is false and nothing runs here. The loop stands
        // outside the try, so a failing setup statement ends the test instead of passing for the
        // expected error.
        for (size_t i = 0; i + 1 < c.statements.size(); ++i) execute(*connection, c.statements[i]);
        // Stays empty when the last statement succeeds, which is what a case with an empty error
        // expects.
        std::string error;
        try {
            execute(*connection, c.statements.back());
        } catch (const CommandError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// OR REPLACE deletes the row that holds the date and inserts a new one. The id therefore moves
// from 1 to 2, and code that kept the id of a report would no longer find it after the report is
// written again.
TEST_F(SchemaTest, AReportWrittenAgainForItsDateReplacesTheRow) {
    run("INSERT INTO reports (date, file_path) VALUES ('2024-01-01', 'a')");
    run("INSERT OR REPLACE INTO reports (date, file_path) VALUES ('2024-01-01', 'b')");
    EXPECT_EQ(rows_of(*m_pool, "SELECT id, file_path FROM reports"),
              (std::vector<std::string>{"i:2 | t:b"}));
}

// Covers both kinds of reference. With NO ACTION the delete is refused as long as another row
// points at the one to be deleted; with CASCADE it goes through and takes the dependent rows
// along. The tax and permission cases are the cascading ones, and they alone have a count to
// check.
TEST(SchemaReferences, DeletesOfReferencedRows) {
    struct Case {
        const char* what;
        std::vector<const char*> setup;
        const char* removal;
        const char* error;      // "" when the delete goes through
        const char* remaining;  // a count that must be 0 after a delete that goes through
    };
    // Shared by several cases, with the id written out so that the statements after it can refer
    // to product 1. The order below does the same for order 1.
    const char* product = "INSERT INTO items (id, name, category) VALUES (1, 'Bun', 'General')";
    const char* order = "INSERT INTO orders (id, date) VALUES (1, '2024-01-01')";
    // The setup statements run in the order given, and parents have to come before their children:
    // with enforcement on, a sale inserted before its product would already be refused in the
    // setup. The case of a PIN user who created another covers a table that refers to itself.
    const Case cases[] = {
        {"product with a sale",
         {product,
          "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount) "
          "VALUES (1, '2024-01-01', 1, 1, 1)"},
         "DELETE FROM items WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"product with production",
         {product,
          "INSERT INTO production (item_id, date, quantity, total_cost) VALUES (1, '2024-01-01', "
          "1, 1)"},
         "DELETE FROM items WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"product with stock",
         {product, "INSERT INTO stock (item_id) VALUES (1)"},
         "DELETE FROM items WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"product with a returned line",
         {product, order,
          "INSERT INTO returns (id, order_id, return_date) VALUES (1, 1, '2024-01-02')",
          "INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, "
          "total_amount) "
          "VALUES (1, 1, 'Bun', 1, 1, 1)"},
         "DELETE FROM items WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"return with lines",
         {product, order,
          "INSERT INTO returns (id, order_id, return_date) VALUES (1, 1, '2024-01-02')",
          "INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, "
          "total_amount) "
          "VALUES (1, 1, 'Bun', 1, 1, 1)"},
         "DELETE FROM returns WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"customer with an order",
         {"INSERT INTO customers (id, name, phone) VALUES (1, 'Ali', '0300')",
          "INSERT INTO orders (date, customer_id) VALUES ('2024-01-01', 1)"},
         "DELETE FROM customers WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"order with a return",
         {order, "INSERT INTO returns (order_id, return_date) VALUES (1, '2024-01-02')"},
         "DELETE FROM orders WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"PIN user who created another",
         {"INSERT INTO pins (id, name, pin_hash) VALUES (1, 'a', 'x')",
          "INSERT INTO pins (name, pin_hash, created_by) VALUES ('b', 'y', 1)"},
         "DELETE FROM pins WHERE id = 1",
         "FOREIGN KEY constraint failed",
         nullptr},
        {"order with tax lines",
         {order, "INSERT INTO order_taxes (order_id, tax_name) VALUES (1, 'GST')",
          "INSERT INTO order_taxes (order_id, tax_name) VALUES (1, 'PST')"},
         "DELETE FROM orders WHERE id = 1",
         "",
         "SELECT COUNT(*) FROM order_taxes"},
        {"PIN user with permissions",
         {"INSERT INTO pins (id, name, pin_hash) VALUES (1, 'a', 'x')",
          "INSERT INTO pin_permissions (pin_id, permission) VALUES (1, 'sales')",
          "INSERT INTO pin_permissions (pin_id, permission) VALUES (1, 'cash')"},
         "DELETE FROM pins WHERE id = 1",
         "",
         "SELECT COUNT(*) FROM pin_permissions"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        auto pool = init_database(database_url((dir.path() / "business.db").string()));
        {
            // The inner block gives the setup connection back before five are borrowed at once
            // below. Without it the test would need a sixth.
            auto connection = pool->acquire();
            for (const char* sql : c.setup) execute(*connection, sql);
        }
        // Every connection of the pool enforces the references, not only the first.
        std::vector<PooledConnection> all;
        // Foreign key enforcement is a setting of each SQLite connection and is not stored in the
        // file. Holding all five at the same time keeps the pool from lending one connection again
        // and again, so the delete runs on the last of five different ones.
        for (int i = 0; i < 5; ++i) all.push_back(pool->acquire());
        std::string error;
        try {
            execute(*all.back(), c.removal);
        } catch (const CommandError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.what;
        // Null for the refused deletes, which have nothing to count. Where it is set, the count
        // runs on the first connection while the delete ran on the last, so it also shows that the
        // cascade was committed and is visible to others.
        if (c.remaining) {
            EXPECT_EQ(fetch_one(*all.front(), c.remaining, {},
                                [](const Row& row) { return row.integer_at(0); }),
                      0)
                << c.what;
        }
    }
}

TEST_F(SchemaTest, TheFileIsInWriteAheadLogModeWithItsSideFiles) {
    EXPECT_EQ(value_of(*m_pool, "PRAGMA journal_mode"), "t:wal");
    // SQLite removes both side files when the last connection to the database closes in the normal
    // way, so they have to be looked for while the pool is open.
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "business.db-wal"));
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "business.db-shm"));
    // A connection opened later finds the mode kept in the file.
    std::vector<PooledConnection> all;
    // Borrowing five at once and asking the last one makes it unlikely to be a connection that
    // start-up used. Write-ahead logging is recorded in the database file itself, unlike foreign
    // key enforcement, so a later connection need not switch it on.
    for (int i = 0; i < 5; ++i) all.push_back(m_pool->acquire());
    EXPECT_EQ(fetch_one(*all.back(), "PRAGMA journal_mode", {},
                        [](const Row& row) { return row.text_at(0); }),
              "wal");
}

// create_tables doesn't undo its earlier work when a statement fails. The checks after the catch
// follow its order from tables to indexes to default rows, and show where it stopped.
TEST(SchemaFailure, AStatementThatFailsStopsTheRestAndKeepsWhatRan) {
    testing::TempDir dir;
    // Opens the pool directly, because init_database would already create the tables and indexes
    // and leave no room for the obstacle.
    auto pool = DbPool::connect(PoolOptions{.file = dir.path() / "business.db"});
    {
        auto connection = pool->acquire();
        // In the way of the first index on production: CREATE INDEX refuses a name a table holds.
        execute(*connection, "CREATE TABLE idx_production_date (x)");
    }
    try {
        create_tables(*pool);
        // Reached only when nothing was thrown. FAIL also leaves the test function, so the checks
        // below don't run on a complete schema.
        FAIL() << "expected the index statement to fail";
    } catch (const CommandError& error) {
        // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(error.what(), "there is already a table named idx_production_date");
    }
    const auto tables = tables_of(*pool);
    // All the tables of the schema exist by the time its first index fails, so 16 + 1 = 17. The
    // tables of the upgrade steps are not among them, since those steps are not run here. A new
    // table in the schema raises this number.
    EXPECT_EQ(tables.size(), 17u);  // the sixteen tables and the obstacle
    // This index comes right after the blocked one in the golden list. Its absence shows that the
    // run ended at the failure and did not skip to the next statement.
    EXPECT_EQ(
        value_of(*pool, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_production_item'"),
        "i:0");
    // The settings table is there but has no row: the defaults are inserted after the indexes, so
    // a run that breaks off here leaves them out.
    EXPECT_EQ(value_of(*pool, "SELECT COUNT(*) FROM settings"), "i:0");
}

}  // namespace
}  // namespace tillora::db
