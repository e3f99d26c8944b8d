// Backup copies through the real dispatcher: each copy one standalone moment of the data, the
// newest ten kept, and a restore that checks first, spares the chosen copy and serves the restored
// data at once.

#include "services/backup/backup_copies.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/app_harness.h"
#include "support/backup_fixture.h"
#include "support/catalogue_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::AppHarness;
using testing::count_of;
using testing::dump_of_file;
using testing::first_difference;
using testing::full_dump;
using testing::names_in;
using testing::read_bytes;
using testing::run_sql;
using testing::seed_shop;
using testing::write_bytes;

// A copy-named file with a fixed modification time, `age` seconds before a fixed moment.
fs::path old_copy(const AppHarness& harness, const std::string& name, int age) {
    const fs::path path = harness.paths().backups / name;
    // The three bytes are not a database. The tests that use this helper need only names and
    // modification times, so listing and rotation have to work without opening the file.
    write_bytes(path, "old");
    // Going back a full hour makes these files older than any copy a test creates afterwards, and
    // a larger `age` makes a file older still. The time is set after the write, because writing
    // would reset it.
    fs::last_write_time(
        path, fs::file_time_type::clock::now() - std::chrono::hours(1) - std::chrono::seconds(age));
    return path;
}

TEST(BackupCopies, FormatSize) {
    // Zero is the one size printed without decimals. 1023 stays in bytes and 1024 is the first KB.
    // 1152 / 1024 is exactly 1.125 and is expected as 1.12, so the tie goes to the even digit. GB
    // is the largest unit, which is why 2^41 bytes reads 2048.00 GB.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 Bytes"},       {1, "1.00 Bytes"},       {1023, "1023.00 Bytes"},
        {1024, "1.00 KB"},    {1152, "1.12 KB"},       {1536, "1.50 KB"},
        {1048576, "1.00 MB"}, {1073741824, "1.00 GB"}, {1ull << 41, "2048.00 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_size(bytes), text) << bytes;
}

TEST(BackupCopies, ACopyStandsAloneAndIsListed) {
    AppHarness harness;
    seed_shop(harness);
    const json created = harness.ok("backup_create");
    const fs::path copy = created.at("path").get<std::string>();
    EXPECT_TRUE(created.at("success").get<bool>());
    EXPECT_TRUE(copy.filename().string().starts_with("business_backup_"));
    // The folder must hold the copy and nothing else, so a journal or temporary file left beside
    // it fails here.
    EXPECT_EQ(names_in(harness.paths().backups), std::vector<std::string>{copy.filename()});
    // The copy is opened by itself and compared with the live data. An empty string from
    // first_difference means the two dumps agree.
    EXPECT_EQ(first_difference(dump_of_file(copy), full_dump(harness.pool())), "");

    const json list = harness.ok("backup_get_list");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("path"), copy.string());
    EXPECT_EQ(list[0].at("size"), fs::file_size(copy));
    EXPECT_EQ(list[0].at("sizeFormatted"), format_size(fs::file_size(copy)));
    // The text depends on the clock, so only its length is checked: a form such as 2024-01-01
    // 10:00:00 has 19 characters.
    EXPECT_EQ(list[0].at("createdFormatted").get<std::string>().size(), 19u);
}

TEST(BackupCopies, OnlyCopyNamesAreListed) {
    AppHarness harness;
    // With no copies made yet, the answer is an empty array and not an error.
    EXPECT_EQ(harness.ok("backup_get_list"), json::array());
    // Two names qualify: either prefix, bakery_backup_ or business_backup_, together with a .db
    // ending. The other four each miss by one detail: a -wal tail, another extension, a capital B,
    // or .txt. The match is therefore case-sensitive and covers the whole ending.
    for (const char* name : {"bakery_backup_2024-01-01T10-00-00.db", "business_backup_x.db",
                             "business_backup_x.db-wal", "business_backup_x.sqlite",
                             "Business_backup_x.db", "bakery_backup_.txt"}) {
        old_copy(harness, name, 0);
    }
    std::vector<std::string> listed;
    for (const json& info : harness.ok("backup_get_list")) listed.push_back(info.at("name"));
    // Sorting keeps this check independent of the order in which the command lists its copies.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"bakery_backup_2024-01-01T10-00-00.db",
                                                "business_backup_x.db"}));
}

TEST(BackupCopies, TheNewestTenAreKept) {
    AppHarness harness;
    // old0 is the newest and old9 the oldest. Ten files already fill the quota, so the copy
    // created next is the eleventh and old9 is the one that must go.
    for (int i = 0; i < 10; ++i) old_copy(harness, fmt::format("business_backup_old{}.db", i), i);
    // A companion file has to leave with its copy. If it stayed behind, the folder would hold
    // eleven names and the count below would fail.
    write_bytes(harness.paths().backups / "business_backup_old9.db-wal", "w");
    harness.ok("backup_create");
    const std::vector<std::string> names = names_in(harness.paths().backups);
    EXPECT_EQ(names.size(), 10u);
    EXPECT_FALSE(fs::exists(harness.paths().backups / "business_backup_old9.db"));
    EXPECT_FALSE(fs::exists(harness.paths().backups / "business_backup_old9.db-wal"));
    EXPECT_TRUE(fs::exists(harness.paths().backups / "business_backup_old8.db"));
}

TEST(BackupCopies, CopiesMadeInOneSecondAreAllKept) {
    AppHarness harness;
    seed_shop(harness);
    const fs::path first = harness.ok("backup_create").at("path").get<std::string>();
    // The first copy's content is recorded before the data changes. If a later copy reused its
    // name and overwrote it, the comparison at the end would show the missing customers.
    const std::vector<std::string> first_dump = dump_of_file(first);
    run_sql(harness, "DELETE FROM customers");
    const fs::path second = harness.ok("backup_create").at("path").get<std::string>();
    const fs::path third = harness.ok("backup_create").at("path").get<std::string>();
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(harness.ok("backup_get_list").size(), 3u);
    EXPECT_EQ(first_difference(dump_of_file(first), first_dump), "");
    // Nothing was written after the DELETE, so the live data still equals what the second copy
    // captured.
    EXPECT_EQ(first_difference(dump_of_file(second), full_dump(harness.pool())), "");
}

TEST(BackupCopies, RestoreRefusesAnythingButACopyInTheFolder) {
    AppHarness harness;
    seed_shop(harness);
    const fs::path copy = harness.ok("backup_create").at("path").get<std::string>();
    const fs::path backups = harness.paths().backups;
    const fs::path outside = harness.paths().app_data / "elsewhere.db";
    // This file is a perfectly good copy, so its location is the only ground for refusing it.
    fs::copy_file(copy, outside);
    // The link has an acceptable name, sits in the right folder and leads to a valid database. It
    // must still be refused, so a check that simply follows links is not enough.
    fs::create_symlink(outside, backups / "business_backup_link.db");
    fs::create_directory(backups / "business_backup_folder.db");
    write_bytes(backups / "business_backup_text.db", "not a database at all");
    // The first 4096 bytes stay intact, so the file still starts like a database. The damage shows
    // only when the content is checked, which is why this case expects a different message from
    // the plain text file.
    std::string damaged = read_bytes(copy);
    for (size_t i = 4096; i < 4096 + 12; ++i) damaged[i] = '\xff';  // a page header
    write_bytes(backups / "business_backup_damaged.db", damaged);
    // A healthy database with someone else's tables: it passes the format and damage checks and
    // fails only on what it holds.
    testing::run_on_file(backups / "business_backup_contacts.db",
                         {"CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT)",
                          "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)",
                          "INSERT INTO contacts (name) VALUES ('Zara')"});
    // A real copy that lacks one table. A single missing required table is enough for refusal,
    // even with all the rest present.
    fs::copy_file(copy, backups / "business_backup_no_settings.db");
    testing::run_on_file(backups / "business_backup_no_settings.db", {"DROP TABLE settings"});
    run_sql(harness, "UPDATE settings SET currency = 'EUR'");  // differs from every copy

    // The first five cases fail on the path and share one message, whether the file is absent,
    // outside, a link, a folder or reached through "..". The last four are proper files in the
    // folder and fail on their content.
    const std::pair<fs::path, const char*> cases[] = {
        {backups / "business_backup_missing.db", "Backup file not found"},
        {outside, "Backup file not found"},
        {backups / "business_backup_link.db", "Backup file not found"},
        {backups / "business_backup_folder.db", "Backup file not found"},
        {backups / ".." / "elsewhere.db", "Backup file not found"},
        {backups / "business_backup_text.db", "Invalid backup file: not a database"},
        {backups / "business_backup_damaged.db", "Invalid backup file: the database is damaged"},
        {backups / "business_backup_contacts.db", "This backup does not hold this program's data"},
        {backups / "business_backup_no_settings.db",
         "This backup does not hold this program's data"},
    };
    // Taken after the currency change, so if any refused file were loaded even in part, the old
    // currency would come back and the dumps would differ.
    const std::vector<std::string> before = full_dump(harness.pool());
    // Listed once all the bad files are in place. The list must stay the same after each refusal,
    // so the checks have to run before the safety copy is made.
    const std::vector<std::string> files = names_in(backups);
    for (const auto& [path, text] : cases) {
        EXPECT_EQ(harness.error("backup_restore", {{"backupPath", path.string()}}), text) << path;
        EXPECT_EQ(first_difference(full_dump(harness.pool()), before), "") << path;
        EXPECT_EQ(names_in(backups), files) << path;  // no safety copy either
    }
}

TEST(BackupCopies, ARestoreIntoAFreshFolderServesTheCopyAtOnce) {
    AppHarness shop;
    seed_shop(shop);
    const fs::path copy = shop.ok("backup_create").at("path").get<std::string>();

    AppHarness fresh;
    fs::create_directories(fresh.paths().backups);
    // A restore accepts only files in its own backup folder, so the copy from the other shop is
    // brought there first.
    const fs::path chosen = fresh.paths().backups / copy.filename();
    fs::copy_file(copy, chosen);
    const json answer = fresh.ok("backup_restore", {{"backupPath", chosen.string()}});
    // The whole answer is compared, so an added or renamed field fails as well as a changed
    // message.
    EXPECT_EQ(answer, json({{"success", true},
                            {"message",
                             "Database restored successfully. Please restart the "
                             "application."}}));
    // Read through the pool that was already open before the restore. It must show the new data
    // without a restart, despite what the message advises.
    EXPECT_EQ(first_difference(full_dump(fresh.pool()), full_dump(shop.pool())), "");
    EXPECT_EQ(fresh.ok("customers_get_all").size(), 1u);
    EXPECT_EQ(read_bytes(chosen), read_bytes(copy));  // read, never changed

    // A write answered after the restore is in the file the next start opens.
    fresh.ok("customers_create", {{"customer", {{"name", "Bilal"}, {"phone", "03007654321"}}}});
    // The database file is opened separately here. If the pool were still writing to a replaced
    // file, the new customer would appear in the pool's dump but not in this one.
    EXPECT_EQ(first_difference(dump_of_file(fresh.paths().database), full_dump(fresh.pool())), "");
    EXPECT_EQ(count_of(fresh, "SELECT COUNT(*) FROM customers"), 2);
}

TEST(BackupCopies, TheSafetyCopySparesTheChosenCopy) {
    struct Case {
        const char* name;
        int older_copies;  // made before the chosen one
    };
    // The chosen copy made within the same second as its safety copy; and the chosen copy the
    // oldest of eleven, which the rotation would otherwise take.
    for (const Case& c : {Case{"same second", 0}, Case{"oldest of eleven", 10}}) {
        AppHarness harness;
        seed_shop(harness);
        const fs::path chosen = harness.ok("backup_create").at("path").get<std::string>();
        // Only the time changes, not the name. Two hours back makes the chosen copy the oldest in
        // the folder, first in line for rotation.
        fs::last_write_time(chosen, fs::file_time_type::clock::now() - std::chrono::hours(2));
        for (int i = 0; i < c.older_copies; ++i)
            fs::copy_file(chosen,
                          harness.paths().backups / fmt::format("business_backup_n{}.db", i));
        const std::string bytes = read_bytes(chosen);
        // Empties the table so that the single customer counted after the restore can only have
        // come from the chosen copy.
        run_sql(harness, "DELETE FROM customers");

        harness.ok("backup_restore", {{"backupPath", chosen.string()}});
        EXPECT_EQ(read_bytes(chosen), bytes) << c.name;
        EXPECT_EQ(count_of(harness, "SELECT COUNT(*) FROM customers"), 1) << c.name;
        // With no older copies, the chosen one and the safety copy make 2. With ten, there are 12
        // files before rotation; the newest ten are kept and the chosen copy is spared on top,
        // giving 11.
        EXPECT_EQ(harness.ok("backup_get_list").size(), std::min(11, c.older_copies + 2)) << c.name;
    }
}

TEST(BackupCopies, AnOlderReleaseIsUpgradedAndALaterOnesAdditionsKept) {
    AppHarness harness;
    const fs::path backups = harness.paths().backups;
    fs::create_directories(backups);
    {
        // An early release's file: settings, items and orders with their first columns only.
        auto older = db::DbPool::connect({.file = backups / "bakery_backup_early.db"});
        // The pool and the connection live only inside this block, so both are released before the
        // restore reads the file.
        auto connection = older->acquire();
        db::execute(*connection,
                    "CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK (id = 1), "
                    "bakery_name TEXT DEFAULT 'My Bakery', currency TEXT DEFAULT 'PKR')");
        db::execute(*connection,
                    "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL "
                    "UNIQUE, category TEXT NOT NULL, cost_price REAL NOT NULL DEFAULT 0, "
                    "selling_price REAL NOT NULL DEFAULT 0, unit_type TEXT NOT NULL DEFAULT "
                    "'piece', status TEXT NOT NULL DEFAULT 'active', low_stock_threshold INTEGER "
                    "DEFAULT 10, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, updated_at "
                    "DATETIME DEFAULT CURRENT_TIMESTAMP)");
        db::execute(*connection,
                    "CREATE TABLE orders (id INTEGER PRIMARY KEY AUTOINCREMENT, date DATE NOT NULL, "
                    "customer_id INTEGER, payment_method TEXT NOT NULL DEFAULT 'cash', subtotal "
                    "REAL NOT NULL DEFAULT 0, total_amount REAL NOT NULL DEFAULT 0, item_count "
                    "INTEGER NOT NULL DEFAULT 0, notes TEXT, created_at DATETIME DEFAULT "
                    "CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)");
        // The name is stored in bakery_name, a column the current data calls business_name. Its
        // value has to survive the upgrade.
        db::execute(*connection, "INSERT INTO settings (id, bakery_name) VALUES (1, 'Crumbs')");
    }
    harness.ok("backup_restore", {{"backupPath", (backups / "bakery_backup_early.db").string()}});
    // value_of puts a type mark before the value: t: for text, i: for an integer.
    EXPECT_EQ(testing::value_of(harness.pool(), "SELECT business_name FROM settings"), "t:Crumbs");
    // The early file has no customers table at all, so an empty list, not an error, shows that the
    // upgrade created it.
    EXPECT_EQ(harness.ok("customers_get_all"), json::array());

    // A later release's table and column, made on a copy of the current data.
    const fs::path later = harness.ok("backup_create").at("path").get<std::string>();
    {
        auto pool = db::DbPool::connect({.file = later});
        auto connection = pool->acquire();
        db::execute(*connection, "CREATE TABLE loyalty (id INTEGER PRIMARY KEY, points INTEGER)");
        db::execute(*connection, "INSERT INTO loyalty (points) VALUES (40)");
        // The default matters: the program's own insert does not supply this column, so a new row
        // can get a tier only from the table definition.
        db::execute(*connection, "ALTER TABLE customers ADD COLUMN tier TEXT DEFAULT 'gold'");
    }
    harness.ok("backup_restore", {{"backupPath", later.string()}});
    EXPECT_EQ(testing::value_of(harness.pool(), "SELECT points FROM loyalty"), "i:40");
    // Creating a customer after the restore shows that normal writes still work with an extra
    // column present. The table was empty before, so the query below finds just this row.
    harness.ok("customers_create", {{"customer", {{"name", "Dua"}, {"phone", "03001112223"}}}});
    EXPECT_EQ(testing::value_of(harness.pool(), "SELECT tier FROM customers"), "t:gold");
}

TEST(BackupCopies, ARestoreKeepsTheStoredPathsOfThisFolderRelative) {
    AppHarness harness;
    seed_shop(harness);
    const fs::path& home = harness.paths().app_data;
    write_bytes(home / "product_images" / "product_1_5.png", "bread");
    write_bytes(home / "logos" / "receipt_logo_5.png", "receipt");
    // Absolute paths as earlier releases stored them, one of them into a folder elsewhere.
    run_sql(harness, "UPDATE items SET image_path = ?1 WHERE id = 1",
            {(home / "product_images" / "product_1_5.png").string()});
    // The folder name matches product_images but the path lies outside this program's data folder.
    // Matching on the folder name alone would wrongly shorten it.
    run_sql(harness,
            "UPDATE items SET image_path = '/elsewhere/product_images/x.png' WHERE id = 2");
    run_sql(harness, "UPDATE settings SET receipt_logo_path = ?1",
            {(home / "logos" / "receipt_logo_5.png").string()});
    const fs::path copy = harness.ok("backup_create").at("path").get<std::string>();
    harness.ok("backup_restore", {{"backupPath", copy.string()}});
    // One row for each of three outcomes: a path under the data folder becomes relative, a foreign
    // path stays as it was, and an item without an image stays null.
    EXPECT_EQ(testing::rows_of(harness.pool(), "SELECT image_path FROM items ORDER BY id"),
              (std::vector<std::string>{"t:product_images/product_1_5.png",
                                        "t:/elsewhere/product_images/x.png", "null"}));
    EXPECT_EQ(testing::value_of(harness.pool(), "SELECT receipt_logo_path FROM settings"),
              "t:logos/receipt_logo_5.png");
    // The shortened path must still lead to the file, so the logo is fetched through the command,
    // which returns the bytes written above as a data URL.
    EXPECT_EQ(harness.ok("settings_get_receipt_logo"), "data:image/png;base64,cmVjZWlwdA==");
}

}  // namespace
}  // namespace tillora
