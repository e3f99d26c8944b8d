/*
 * Starts the database on new, damaged and older files and checks either the state it leaves or the
 * exact text of its failure. The failures fall into three stages, told apart by their prefix:
 * connecting, creating the tables, and running the migrations. The prepared files are written
 * through a bare pool that skips the start-up work, then closed, and only then opened by
 * init_database.
 */
#include "db/init_database.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/query.h"
#include "support/sqlite_inspect.h"
#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

// The fatal text of a start on `file`, or "" when the start succeeds.
std::string start_failure(const std::filesystem::path& file) {
    // Only a CommandError becomes text; any other exception leaves the helper and fails the test.
    // On success the returned pool is dropped at once, so a caller that wants to look inside has
    // to open the file again.
    try {
        init_database(database_url(file.string()));
        return "";
    } catch (const CommandError& error) {
        return error.what();
    }
}

// Connects without init_database, so the file holds just what the statements create. The pool is a
// local and is released on return, before the start under test opens the file.
void make_file(const std::filesystem::path& file, const std::vector<const char*>& statements) {
    auto pool = DbPool::connect(PoolOptions{.file = file});
    auto connection = pool->acquire();
    for (const char* sql : statements) execute(*connection, sql);
}

TEST(InitDatabase, TheUrlCarriesThePathAndTheCreateMode) {
    EXPECT_EQ(database_url("/home/a/data/business.db"), "sqlite:/home/a/data/business.db?mode=rwc");
}

TEST(InitDatabase, AFirstStartCreatesTheFileAndItsSideFiles) {
    testing::TempDir dir;
    const auto file = dir.path() / "data" / "business.db";
    // The start creates the file but not its folder, as the missing folder test below shows.
    std::filesystem::create_directories(file.parent_path());
    auto pool = init_database(database_url(file.string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    // SQLite keeps these two files beside a database in WAL mode and normally removes them when
    // the last connection closes, so the pool has to stay open during these checks.
    EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    EXPECT_TRUE(std::filesystem::exists(file.string() + "-shm"));
    // An exact count, so it has to change together with the number of tables the schema creates.
    EXPECT_EQ(testing::tables_of(*pool).size(), 23u);
}

TEST(InitDatabase, AFolderWhereTheFileShouldBeFailsToConnect) {
    testing::TempDir dir;
    const auto file = dir.path() / "business.db";
    std::filesystem::create_directory(file);
    const std::string failure = start_failure(file);
    // rfind with position 0 only tests the start of the text. What follows the prefix is not
    // pinned down; the next check only asks that there is something.
    EXPECT_EQ(failure.rfind("Failed to connect to database: ", 0), 0u) << failure;
    EXPECT_GT(failure.size(), std::string("Failed to connect to database: ").size());
    // The failed start must not leave a file inside the folder that stands in its place.
    EXPECT_TRUE(std::filesystem::is_empty(file));
}

TEST(InitDatabase, AMissingFolderFailsToConnect) {
    testing::TempDir dir;
    const std::string failure = start_failure(dir.path() / "no-such-folder" / "business.db");
    EXPECT_EQ(failure.rfind("Failed to connect to database: ", 0), 0u) << failure;
}

TEST(InitDatabase, ASchemaStatementThatFailsEndsWithFailedToCreateTables) {
    struct Case {
        const char* what;
        std::vector<const char*> file;
        const char* failure;
    };
    // Each file already holds an object whose name the schema uses, and the start does not replace
    // it. The view passes for the items table until an index is put on it, the second file takes
    // an index's name for a table, and the third has an items table without a column that a later
    // statement names.
    const Case cases[] = {
        {"a view named items",
         {"CREATE VIEW items AS SELECT 1 AS id"},
         "Failed to create tables: views may not be indexed"},
        {"a table named like an index",
         {"CREATE TABLE idx_orders_date (x)"},
         "Failed to create tables: there is already a table named idx_orders_date"},
        {"an items table without status",
         {"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"},
         "Failed to create tables: no such column: status"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const auto file = dir.path() / "business.db";
        make_file(file, c.file);
        EXPECT_EQ(start_failure(file), c.failure) << c.what;
        // What ran before the failure stays; the next start fails the same way again.
        EXPECT_EQ(start_failure(file), c.failure) << c.what;
    }
}

TEST(InitDatabase, AnUpgradeStepThatFailsEndsWithFailedToRunMigrations) {
    struct Case {
        const char* what;
        std::vector<const char*> file;
        const char* failure;
    };
    // Both files get through the creation of the tables and fail later, which the other prefix
    // shows. This items table has the status column, so it passes the point where the one above
    // stopped; its two rows with barcode '1' then break the uniqueness of barcodes.
    const Case cases[] = {
        {"settings without bakery_name",
         {"CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK (id = 1), currency TEXT)",
          "INSERT INTO settings (id, currency) VALUES (1, 'PKR')"},
         "Failed to run migrations: no such column: bakery_name"},
        {"two products with one barcode",
         {"CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
          "category TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'active', barcode TEXT)",
          "INSERT INTO items (name, category, barcode) VALUES ('a', 'General', '1')",
          "INSERT INTO items (name, category, barcode) VALUES ('b', 'General', '1')"},
         "Failed to run migrations: UNIQUE constraint failed: items.barcode"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const auto file = dir.path() / "business.db";
        make_file(file, c.file);
        EXPECT_EQ(start_failure(file), c.failure) << c.what;
    }
}

// The settings row is created before the upgrade steps that read and extend it.
TEST(InitDatabase, AnOlderFileWithoutItsSettingsRowStartsWithTheDefaultRow) {
    testing::TempDir dir;
    const auto file = dir.path() / "business.db";
    // The table has neither business_name nor business_type, and no row is inserted.
    make_file(
        file,
        {"CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK (id = 1), bakery_name TEXT DEFAULT "
         "'My Bakery', currency TEXT DEFAULT 'PKR', auto_excel_generation INTEGER DEFAULT 1, "
         "low_stock_alert INTEGER DEFAULT 1, google_drive_connected INTEGER DEFAULT 0, "
         "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT "
         "CURRENT_TIMESTAMP)"});
    ASSERT_EQ(start_failure(file), "");
    // Opened with the bare connect, so the query reads what the first start left and not the work
    // of a second one.
    auto pool = DbPool::connect(PoolOptions{.file = file});
    auto connection = pool->acquire();
    // COUNT(*) OVER () puts the number of rows beside the columns of the row itself, so one query
    // checks that there is a single row and what it holds.
    const auto row = fetch_one(
        *connection,
        "SELECT COUNT(*) OVER () AS n, bakery_name, business_name, business_type, currency, "
        "auto_excel_generation, low_stock_alert FROM settings",
        {}, [](const Row& row) {
            return fmt::format("{} {} {} {} {} {} {}", row.integer("n"), row.text("bakery_name"),
                               row.text("business_name"), row.text("business_type"),
                               row.text("currency"), row.integer("auto_excel_generation"),
                               row.integer("low_stock_alert"));
        });
    // The leading 1 is the row count. Both names read "My Business" although the file's own
    // default for bakery_name is 'My Bakery', so that default must not show through.
    EXPECT_EQ(row, "1 My Business My Business manufacturing PKR 1 1");
}

}  // namespace
}  // namespace tillora::db
