// The backup archive through the real dispatcher with scripted dialogs: what an export holds, an
// import into a fresh folder that serves the data at once, and hostile archives refused or tamed
// before anything changes.

#include "services/backup/backup_archive.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "services/backup/backup_copies.h"
#include "support/app_harness.h"
#include "support/backup_fixture.h"
#include "support/catalogue_fixture.h"
#include "support/kept_figures.h"
#include "support/order_fixture.h"
#include "support/scripted_platform.h"
#include "support/sqlite_inspect.h"
#include "support/system_tools.h"
#include "support/temp_dir.h"
#include "util/base64_encode.h"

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
using testing::rows_of;
using testing::seed_shop;
using testing::value_of;
using testing::write_bytes;
using testing::write_zip;
using testing::ZipMember;

// A harness whose dialogs answer from a script.
struct ScriptedShop {
    // Declared before the harness, which is built on it, and therefore destroyed after it.
    testing::ScriptedPlatform platform;
    AppHarness harness{platform};

    // Scripts one dialog answer for the one dialog an export opens. It goes through ok(), since
    // its callers need the answer's JSON; import_from uses call() instead, so that tests can
    // inspect a refusal.
    json export_to(const fs::path& path) {
        platform.script_dialogs({path});
        return harness.ok("backup_export");
    }
    CommandResult import_from(const fs::path& path) {
        platform.script_dialogs({path});
        return harness.call("backup_import");
    }
    fs::path logo_folder() const { return harness.paths().app_data / "logo"; }
};

// One unpacked entry, with the compression method the archive recorded for it.
struct ArchiveEntry {
    std::string name;
    int method = 0;
    std::string bytes;
};

// Entries come back in archive order, which the export test relies on. An archive that cannot be
// opened gives an empty list, so a caller's size check or at(0) fails instead of reading nothing
// unnoticed.
std::vector<ArchiveEntry> entries_of(const fs::path& path) {
    std::vector<ArchiveEntry> entries;
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, i, 0, &stat);
        // The declared size is the unpacked one, and zip_fread inflates into a buffer of that
        // length.
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        entries.push_back({stat.name, stat.comp_method, bytes});
    }
    // Closes the archive without writing anything back; it was only read.
    zip_discard(zip);
    return entries;
}

// The bytes of the archive's entry of that name, or "" when it has none.
std::string entry_bytes(const fs::path& archive, std::string_view name) {
    for (const ArchiveEntry& entry : entries_of(archive))
        if (entry.name == name) return entry.bytes;
    return "";
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The seed is fixed, so the same size gives the same bytes on every call: a test can store a
// picture and later rebuild the expected content instead of keeping it. A shorter result is a
// prefix of a longer one. Such bytes hardly compress, which the failed-export test needs.
std::string random_bytes(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string png_url(const std::string& bytes) {
    return "data:image/png;base64," + encode_base64(bytes);
}

// The size tells the products apart: 1000, 2000 and 3000 bytes for ids 1 to 3, so a picture
// restored under the wrong product is noticed.
std::string picture_of(std::int64_t item_id) { return random_bytes(1000 * item_id); }

// Gives the three products of seed_shop, the company logo and the receipt logo their pictures as
// the pages save them. The first product and the company logo keep the absolute paths that
// earlier releases stored.
void add_pictures(AppHarness& harness) {
    for (std::int64_t id = 1; id <= 3; ++id) {
        const json saved = harness.ok("items_save_image",
                                      {{"itemId", id}, {"imageDataUrl", png_url(picture_of(id))}});
        // The save command answers the path of the file it wrote; storing that path in the
        // product's row is a separate step, done here by hand.
        testing::run_sql(harness, "UPDATE items SET image_path = ?1 WHERE id = ?2",
                         {saved.at("imagePath").get<std::string>(), id});
    }
    harness.ok("settings_update_logo", {{"logoDataUrl", png_url("company logo")}});
    harness.ok("settings_save_receipt_logo", {{"dataUrl", png_url("receipt logo")}});
    const std::string folder = harness.paths().app_data.string() + "/";
    // SQL's || puts the data folder in front, so "product_images/x.png" becomes "<data
    // folder>/product_images/x.png". Products 2 and 3 and the receipt logo keep relative paths, so
    // one shop covers both forms.
    testing::run_sql(harness, "UPDATE items SET image_path = ?1 || image_path WHERE id = 1",
                     {folder});
    testing::run_sql(harness, "UPDATE settings SET logo_path = ?1 || logo_path", {folder});
}

// The value carries a prefix for its SQL type, "t:" for text and "i:" for an integer. Callers that
// need the bare path cut off the first two characters.
std::string stored(AppHarness& harness, const std::string& sql) {
    return value_of(harness.pool(), sql);
}

TEST(BackupArchive, AnExportHoldsASnapshotTheLogosAndTheManifest) {
    ScriptedShop shop;
    seed_shop(shop.harness);
    write_bytes(shop.logo_folder() / "company_logo.png", "PNG");
    // Lies in the logo folder but is not the company logo, so it must stay out: the archive has
    // three entries, not four.
    write_bytes(shop.logo_folder() / "receipt.png", "other");
    const fs::path archive = shop.harness.paths().app_data / "out.zip";
    const json answer = shop.export_to(archive);

    ASSERT_EQ(shop.platform.dialogs().size(), 1u);
    const FileDialogOptions dialog = shop.platform.dialogs()[0];
    EXPECT_EQ(dialog.title, "Export Backup");
    EXPECT_TRUE(dialog.proposed_name.starts_with("Tillora_Backup_"));
    EXPECT_EQ(dialog.filters[0].name, "Backup Files");
    EXPECT_EQ(answer.at("path"), archive.string());
    // The answer reports the size of the finished file, so it has to be taken after the archive is
    // completely written.
    EXPECT_EQ(answer.at("size"), fs::file_size(archive));
    EXPECT_EQ(answer.at("sizeFormatted"), format_size(fs::file_size(archive)));

    const std::vector<ArchiveEntry> entries = entries_of(archive);
    // The order is fixed: the database first, then the pictures, and the manifest last. Other
    // tests take the database with at(0).
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "database.db");
    EXPECT_EQ(entries[1].name, "logo/company_logo.png");
    EXPECT_EQ(entries[1].bytes, "PNG");
    EXPECT_EQ(entries[2].name, "manifest.json");
    for (const ArchiveEntry& entry : entries) EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << entry.name;
    // The manifest is compared byte for byte, including its two-space indent and alphabetical
    // keys. It lists the other entries but not itself, and its exportDate is the timestamp the
    // command answered. Doubled braces are fmt's way of writing a single one.
    EXPECT_EQ(
        entries[2].bytes,
        fmt::format("{{\n  \"appName\": \"Tillora Manager\",\n  \"exportDate\": \"{}\",\n"
                    "  \"files\": [\n    {{\n      \"name\": \"database.db\",\n"
                    "      \"type\": \"database\"\n    }},\n    {{\n"
                    "      \"name\": \"logo/company_logo.png\",\n      \"type\": \"logo\"\n"
                    "    }}\n  ],\n  \"platform\": \"windows\",\n  \"version\": \"2.0.0\"\n}}",
                    answer.at("timestamp").get<std::string>()));
    // The snapshot is compared by its dump, because two SQLite files can hold the same content in
    // different bytes.
    const fs::path database = shop.harness.paths().app_data / "unpacked.db";
    write_bytes(database, entries[0].bytes);
    EXPECT_EQ(first_difference(dump_of_file(database), full_dump(shop.harness.pool())), "");

    // The archive tools of the system read it as sound.
    REQUIRE_TOOLS({"unzip", "unzip"}, {"zipinfo", "unzip"});
    // Besides the listing, unzip -t unpacks each entry and checks it against its stored CRC, so
    // this catches damage that reading names alone would miss.
    const testing::ToolRun tested =
        testing::run_tool("unzip -tq " + testing::shell_quoted(archive));
    EXPECT_EQ(tested.status, 0) << tested.output;
    const testing::ToolRun listed = testing::run_tool("zipinfo " + testing::shell_quoted(archive));
    EXPECT_EQ(listed.status, 0) << listed.output;
}

TEST(BackupArchive, CancelledDialogsWriteNothing) {
    ScriptedShop shop;
    const json cancelled = {{"success", false}, {"cancelled", true}};
    // No answer was scripted, so both dialogs come back cancelled. That is an ordinary answer with
    // success false, not a command error.
    EXPECT_EQ(shop.harness.ok("backup_export"), cancelled);
    EXPECT_EQ(shop.harness.ok("backup_import"), cancelled);
    EXPECT_EQ(shop.platform.dialogs().at(1).title, "Import Backup");
    // The copy an import makes of the present data must not be made before a file has been chosen.
    EXPECT_EQ(names_in(shop.harness.paths().backups), std::vector<std::string>{});
}

TEST(BackupArchive, AFailedExportKeepsTheEarlierArchive) {
    ScriptedShop shop;
    const fs::path archive = shop.harness.paths().app_data / "out.zip";
    write_bytes(archive, "earlier archive");
    // A logo that cannot be compressed makes the archive outgrow the file-size limit while it is
    // written; even the root user meets that limit.
    write_bytes(shop.logo_folder() / "company_logo.png", random_bytes(3 << 20));
    // The logo has 3,145,728 random bytes and the limit below is 2,097,152, so writing stops
    // partway. Only the soft limit is lowered, which is why the saved value can be set again
    // afterwards.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write fail with an error that the export can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 2 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
    shop.platform.script_dialogs({archive});
    const CommandResult result = shop.harness.call("backup_export");
    // The limit and the signal handler belong to the whole process, so both are put back before
    // any check runs, whatever the result was.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result.ok);
    // The old archive survives only if the new one is written elsewhere and takes its place once
    // complete.
    EXPECT_EQ(read_bytes(archive), "earlier archive");
    for (const std::string& name : names_in(archive.parent_path()))
        EXPECT_FALSE(name.starts_with("out.zip.")) << name;  // no temporary file left
}

TEST(BackupArchive, AnExportNeverReplacesTheDatabase) {
    ScriptedShop shop;
    seed_shop(shop.harness);
    const std::vector<std::string> before = full_dump(shop.harness.pool());
    const fs::path data = shop.harness.paths().data;
    // The folder decides, not the file name: a harmless "x.zip" is refused just like the database
    // and its log.
    for (const fs::path& chosen :
         {data / "business.db", data / "business.db-wal", data / "x.zip"}) {
        shop.platform.script_dialogs({chosen});
        EXPECT_EQ(shop.harness.error("backup_export"),
                  "A backup cannot be saved in the database's own folder")
            << chosen;
    }
    // Reads the file on disk rather than the pool, since the file is what a wrongly placed export
    // would have replaced.
    EXPECT_EQ(first_difference(dump_of_file(shop.harness.paths().database), before), "");
}

TEST(BackupArchive, AnImportIntoAFreshFolderServesTheDataAtOnce) {
    ScriptedShop shop;
    seed_shop(shop.harness);
    write_bytes(shop.logo_folder() / "company_logo.jpg", "JPG");
    const fs::path archive = shop.harness.paths().app_data / "moving.zip";
    const json exported = shop.export_to(archive);

    ScriptedShop fresh;
    // The imported logo has another extension, so it would not overwrite this one. The folder must
    // still end up with the .jpg alone, or two company logos would compete.
    write_bytes(fresh.logo_folder() / "company_logo.png", "older logo");
    // Taken before the import, as a page already open in the fresh shop would have seen them.
    const json fresh_versions = fresh.harness.ok("data_versions");
    const CommandResult result = fresh.import_from(archive);
    ASSERT_TRUE(result.ok) << result.text;
    // No page, of this terminal or of a client, may take the imported rows for ones it listed
    // under the same counters before.
    const json shop_versions = shop.harness.ok("data_versions");
    const json imported_versions = fresh.harness.ok("data_versions");
    // Each counter must pass both shops' earlier values. If the fresh shop stood at 3 and the
    // exporting one at 5, then 4 would not do: a page that listed rows under 4 or 5 in the old
    // shop could take its list for current. It takes at least 6.
    for (const auto& [name, version] : imported_versions.items()) {
        EXPECT_GT(version, fresh_versions.at(name)) << name;
        EXPECT_GT(version, shop_versions.at(name)) << name;
    }
    const json answer = json::parse(result.text);
    EXPECT_EQ(answer.at("message"),
              "Backup imported successfully. Please restart the application.");
    EXPECT_EQ(answer.at("manifest").at("exportDate"), exported.at("timestamp"));
    // Read through the running app's own pool: although the message asks for a restart, the
    // imported rows are served without one.
    EXPECT_EQ(first_difference(full_dump(fresh.harness.pool()), full_dump(shop.harness.pool())),
              "");
    EXPECT_EQ(fresh.harness.ok("customers_get_all").at(0).at("name"), "Amina");
    EXPECT_EQ(names_in(fresh.logo_folder()), std::vector<std::string>{"company_logo.jpg"});
    EXPECT_EQ(names_in(fresh.harness.paths().backups).size(), 1u);  // the safety copy

    // A write answered after the import is in the file the next start opens.
    fresh.harness.ok("customers_create",
                     {{"customer", {{"name", "Bilal"}, {"phone", "03007654321"}}}});
    // If the pool were still attached to the replaced file, the new customer would appear in the
    // pool's dump but not in that of the file at the database path.
    EXPECT_EQ(first_difference(dump_of_file(fresh.harness.paths().database),
                               full_dump(fresh.harness.pool())),
              "");
    // Amina from the archive and Bilal, created after the import.
    EXPECT_EQ(count_of(fresh.harness, "SELECT COUNT(*) FROM customers"), 2);
}

TEST(BackupArchive, AMoveToAnotherComputerBringsEveryPictureAndBothLogos) {
    testing::TempDir elsewhere;
    const fs::path archive = elsewhere.path() / "moving.zip";
    {
        // The inner scope destroys the shop and its folder before the import. The absolute paths
        // stored for product 1 and the company logo then lead nowhere, so the fresh shop cannot
        // find its pictures through them by accident.
        ScriptedShop shop;
        seed_shop(shop.harness);
        add_pictures(shop.harness);
        shop.export_to(archive);
    }  // the first data folder is gone with its shop
    std::vector<std::string> names;
    json manifest;
    for (const ArchiveEntry& entry : entries_of(archive)) {
        names.push_back(entry.name);
        if (entry.name == "manifest.json") manifest = json::parse(entry.bytes);
    }
    // The database, the company logo, three product pictures, the receipt logo and the manifest.
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[1], "logo/company_logo.png");
    // Pictures follow in product order, so index 2 belongs to product 1 and index 4 to product 3,
    // hence i - 1.
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_TRUE(names[i].starts_with(fmt::format("product_images/product_{}_", i - 1)))
            << names[i];
    }
    EXPECT_TRUE(names[5].starts_with("logos/receipt_logo_")) << names[5];
    std::vector<std::string> types;
    for (const json& file : manifest.at("files")) types.push_back(file.at("type"));
    // The types follow the order of the entries, without one for the manifest.
    EXPECT_EQ(types, (std::vector<std::string>{"database", "logo", "product-image", "product-image",
                                               "product-image", "receipt-logo"}));

    ScriptedShop fresh;
    const CommandResult result = fresh.import_from(archive);
    ASSERT_TRUE(result.ok) << result.text;
    const fs::path& home = fresh.harness.paths().app_data;
    for (std::int64_t id = 1; id <= 3; ++id) {
        const std::string path =
            stored(fresh.harness, fmt::format("SELECT image_path FROM items WHERE id = {}", id))
                .substr(2);  // past "t:"
        // Product 1 was exported with an absolute path, so this start proves that the import
        // rewrote it relative to the data folder.
        EXPECT_TRUE(path.starts_with(fmt::format("product_images/product_{}_", id))) << path;
        EXPECT_EQ(read_bytes(home / path), picture_of(id)) << path;
        // Asks for the picture as a page does, with the path from the database, so the stored path
        // and the file's place must agree.
        EXPECT_EQ(fresh.harness.ok("items_get_image", {{"imagePath", path}, {"itemId", id}}),
                  png_url(picture_of(id)))
            << path;
    }
    // This path was absolute in the exporting shop as well, and is relative after the import.
    EXPECT_EQ(stored(fresh.harness, "SELECT logo_path FROM settings"), "t:logo/company_logo.png");
    EXPECT_EQ(read_bytes(home / "logo" / "company_logo.png"), "company logo");
    EXPECT_EQ(fresh.harness.ok("settings_get_logo"), png_url("company logo"));
    const std::string receipt_logo =
        stored(fresh.harness, "SELECT receipt_logo_path FROM settings").substr(2);
    // The receipt logo keeps its file name, so the path in the database equals the name of the
    // archive's entry.
    EXPECT_EQ(receipt_logo, names[5]);
    EXPECT_EQ(read_bytes(home / receipt_logo), "receipt logo");
    EXPECT_EQ(fresh.harness.ok("settings_get_receipt_logo"), png_url("receipt logo"));
}

TEST(BackupArchive, AnArchiveOfAnEarlierReleaseWithoutPicturesImports) {
    testing::TempDir elsewhere;
    const fs::path archive = elsewhere.path() / "earlier.zip";
    std::string old_picture_path;
    {
        ScriptedShop shop;
        seed_shop(shop.harness);
        add_pictures(shop.harness);
        // Product 1's absolute path into a folder that will be gone, still with its "t:" prefix;
        // kept to show later that the import left it alone.
        old_picture_path = stored(shop.harness, "SELECT image_path FROM items WHERE id = 1");
        const fs::path full = elsewhere.path() / "full.zip";
        shop.export_to(full);
        // An earlier release wrote the database, the company logo and the manifest only.
        std::vector<ZipMember> members;
        for (const ArchiveEntry& entry : entries_of(full)) {
            // The slash matters: "logo/" takes the company logo but not "logos/receipt_logo_...",
            // which must be missing from this archive.
            if (entry.name == "database.db" || entry.name.starts_with("logo/"))
                members.push_back({entry.name, entry.bytes});
        }
        members.push_back({"manifest.json", R"({"appName": "Tillora Manager"})"});
        write_zip(archive, members);
    }

    ScriptedShop fresh;
    const CommandResult result = fresh.import_from(archive);
    ASSERT_TRUE(result.ok) << result.text;
    EXPECT_EQ(count_of(fresh.harness, "SELECT COUNT(*) FROM items"), 3);
    // The logo the archive carried is found where it now lies; the pictures it left out are
    // missing, and their paths stay as they were.
    EXPECT_EQ(stored(fresh.harness, "SELECT logo_path FROM settings"), "t:logo/company_logo.png");
    EXPECT_EQ(fresh.harness.ok("settings_get_logo"), png_url("company logo"));
    EXPECT_EQ(stored(fresh.harness, "SELECT image_path FROM items WHERE id = 1"), old_picture_path);
    // A picture whose file is missing is answered with null, not with an error, so a page can
    // still show the product.
    EXPECT_EQ(fresh.harness.ok("items_get_image", {{"imagePath", old_picture_path.substr(2)}}),
              nullptr);
    EXPECT_EQ(fresh.harness.ok("settings_get_receipt_logo"), nullptr);
    EXPECT_EQ(names_in(fresh.harness.paths().product_images), std::vector<std::string>{});
}

// The oldest release kept its settings and products only; the upgrade steps make a shop of them
// that sells at once.
TEST(BackupArchive, AnArchiveOfTheOldestReleaseImportsAndTakesOrders) {
    testing::TempDir elsewhere;
    const fs::path database = elsewhere.path() / "oldest.db";
    // Builds the old database as a file of its own, outside any shop, so no current code has
    // touched its schema before the import.
    testing::run_on_file(database, testing::oldest_release_statements());
    const fs::path archive = elsewhere.path() / "oldest.zip";
    write_zip(archive, {{"manifest.json", "{}"}, {"database.db", read_bytes(database)}});

    ScriptedShop fresh;
    const CommandResult result = fresh.import_from(archive);
    ASSERT_TRUE(result.ok) << result.text;
    EXPECT_EQ(stored(fresh.harness, "SELECT business_name FROM settings"), "t:Old Oven");
    const json day = {{"date", "2026-03-01"}};
    // An empty list rather than an error shows that the orders table exists after the upgrade,
    // although the old database had none.
    EXPECT_EQ(fresh.harness.ok("orders_get_by_date", day), json::array());
    const json items = fresh.harness.ok("items_get_all");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["name"], "Rye Loaf");
    const std::int64_t item = items[0]["id"].get<std::int64_t>();
    // Production is recorded before the order, so the sale goes through the same steps as on an
    // ordinary day in the shop.
    fresh.harness.ok("production_create",
                     {{"entry", {{"item_id", item}, {"date", "2026-03-01"}, {"quantity", 5}}}});
    const std::int64_t order =
        testing::place_order(fresh.harness, {testing::order_line(item, 2, 4)});
    const json orders = fresh.harness.ok("orders_get_by_date", day);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["id"], order);
    // The line's 2 and 4 multiply to the total of 8.0.
    EXPECT_EQ(orders[0]["total_amount"], 8.0);
}

TEST(BackupArchive, PictureEntriesLandInTheirFolderOrNowhere) {
    ScriptedShop shop;
    seed_shop(shop.harness);
    const fs::path& home = shop.harness.paths().app_data;
    // Paths an earlier release, another system or a tampered database may hold.
    testing::run_sql(shop.harness, "UPDATE items SET image_path = ?1 WHERE id = 1",
                     {"../../../climbed.png"});
    testing::run_sql(shop.harness, "UPDATE items SET image_path = ?1 WHERE id = 2",
                     {"C:\\Users\\shop\\product_images\\windows.png"});
    testing::run_sql(shop.harness, "UPDATE items SET image_path = ?1 WHERE id = 3",
                     {"/etc/passwd"});
    testing::run_sql(shop.harness, "UPDATE settings SET receipt_logo_path = ?1",
                     {"logos/link.png"});
    const fs::path good = home / "good.zip";
    shop.export_to(good);
    // The two are the database and the manifest. /etc/passwd exists on the system, but a file
    // outside the data folder is not packed.
    EXPECT_EQ(entries_of(good).size(), 2u);  // none of those paths names a file of this folder
    const std::string database = entries_of(good).at(0).bytes;
    const fs::path archive = home / "names.zip";
    // Entries are matched to rows by their last name: "../../../climbed.png", the Windows path and
    // "/etc/passwd" meet climbed.png, windows.png and passwd. The last entry is a symbolic link
    // whose content is its target.
    write_zip(archive, {{"manifest.json", "{}"},
                        {"database.db", database},
                        {"product_images/climbed.png", "climbed"},
                        {"product_images/windows.png", "windows"},
                        {"product_images/passwd", "passwd"},
                        {"product_images/unnamed.png", "named by no product"},
                        {"product_images/../climbed.png", "up"},
                        {"logos/link.png", "/etc/passwd", true}});
    const CommandResult result = shop.import_from(archive);
    ASSERT_TRUE(result.ok) << result.text;
    // unnamed.png is left out because no product refers to it.
    EXPECT_EQ(names_in(shop.harness.paths().product_images),
              (std::vector<std::string>{"climbed.png", "passwd", "windows.png"}));
    // Two entries end in climbed.png. The content shows that the plain one was used, not the one
    // holding "up" that climbs through "..".
    EXPECT_EQ(read_bytes(shop.harness.paths().product_images / "climbed.png"), "climbed");
    // The rows now name the files where they landed, so the foreign folders are gone from the
    // database too.
    EXPECT_EQ(
        rows_of(shop.harness.pool(), "SELECT image_path FROM items ORDER BY id"),
        (std::vector<std::string>{"t:product_images/climbed.png", "t:product_images/windows.png",
                                  "t:product_images/passwd"}));
    // The link was not unpacked, so there is no file to point to and the path stays as it was.
    EXPECT_EQ(stored(shop.harness, "SELECT receipt_logo_path FROM settings"), "t:logos/link.png");
    EXPECT_EQ(names_in(home / "logos"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(home.parent_path() / "climbed.png"));
    EXPECT_FALSE(fs::exists(home / "climbed.png"));

    // A picture too large for any page is refused before anything changes.
    testing::run_sql(shop.harness, "UPDATE items SET image_path = 'product_images/big.png'");
    const fs::path big_archive = home / "big.zip";
    shop.export_to(big_archive);
    testing::run_sql(shop.harness, "UPDATE items SET image_path = NULL");
    // The arguments are evaluated before the call, so the database is read out of this file before
    // the same file is overwritten. The picture is one byte over the limit.
    write_zip(big_archive, {{"manifest.json", "{}"},
                            {"database.db", entries_of(big_archive).at(0).bytes},
                            {"product_images/big.png", std::string(k_max_picture_bytes + 1, 'x')}});
    const std::vector<std::string> before = full_dump(shop.harness.pool());
    // The import above already left its safety copy, so the number is compared instead of
    // expecting an empty folder.
    const size_t copies = names_in(shop.harness.paths().backups).size();
    EXPECT_EQ(shop.import_from(big_archive).text,
              "Invalid backup file: picture big.png is larger than 10 MB");
    EXPECT_EQ(first_difference(full_dump(shop.harness.pool()), before), "");
    EXPECT_EQ(names_in(shop.harness.paths().backups).size(), copies);
    EXPECT_FALSE(fs::exists(shop.harness.paths().product_images / "big.png"));
}

TEST(BackupArchive, HostileArchivesAreRefusedBeforeAnythingChanges) {
    ScriptedShop shop;
    seed_shop(shop.harness);
    const fs::path folder = shop.harness.paths().app_data / "archives";
    fs::create_directories(folder);
    const fs::path good = folder / "good.zip";
    shop.export_to(good);
    // A sound database of this shop, so each case below can be wrong in one respect only.
    const std::string database = entries_of(good).at(0).bytes;
    std::string damaged = database;
    // The start of the file, where SQLite's signature stands, is untouched. The file still passes
    // as a database, and the damage has to be found by checking its pages, which gives a different
    // message than plain text does.
    for (size_t i = 4096; i < 4096 + 12; ++i) damaged[i] = '\xff';  // a page header
    const std::string manifest = "{}";
    const fs::path contacts = folder / "contacts.db";
    // A sound SQLite file with unrelated tables: neither the signature nor a page check can refuse
    // it, only a look at the tables it holds.
    testing::run_on_file(contacts, {"CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT)",
                                    "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)",
                                    "INSERT INTO contacts (name) VALUES ('Zara')"});
    const fs::path no_settings = folder / "no_settings.db";
    write_bytes(no_settings, database);
    // The same database without one table, so having most of the expected tables is not enough.
    testing::run_on_file(no_settings, {"DROP TABLE settings"});
    // Used where the database is another program's or lacks a table: the manifest is then genuine,
    // and the refusal can only come from the database.
    const std::string real_manifest = entry_bytes(good, "manifest.json");
    const std::string big_logo(k_max_picture_bytes + 1, 'x');

    struct Case {
        const char* name;
        std::vector<ZipMember> members;
        std::string error;
    };
    // The manifest over the limit is 1,048,576 letters plus two quotes, a valid JSON string, so
    // its size is the sole reason to refuse it. For broken JSON, the parser's own message reaches
    // the user unchanged.
    const std::vector<Case> cases = {
        {"no manifest", {{"database.db", database}}, "Invalid backup file: manifest not found"},
        {"no database", {{"manifest.json", manifest}}, "Invalid backup file: database not found"},
        {"manifest over 1 MiB",
         {{"manifest.json", "\"" + std::string(1024 * 1024, 'm') + "\""},
          {"database.db", database}},
         "Invalid backup file: manifest too large"},
        {"manifest not JSON",
         {{"manifest.json", "{"}, {"database.db", database}},
         "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while "
         "parsing object key - unexpected end of input; expected string literal"},
        {"not SQLite",
         {{"manifest.json", manifest}, {"database.db", "just some text"}},
         "Invalid backup file: not a database"},
        {"empty database",
         {{"manifest.json", manifest}, {"database.db", ""}},
         "Invalid backup file: not a database"},
        {"damaged pages",
         {{"manifest.json", manifest}, {"database.db", damaged}},
         "Invalid backup file: the database is damaged"},
        {"another program's database",
         {{"manifest.json", real_manifest}, {"database.db", read_bytes(contacts)}},
         "This backup does not hold this program's data"},
        {"no settings table",
         {{"manifest.json", real_manifest}, {"database.db", read_bytes(no_settings)}},
         "This backup does not hold this program's data"},
        {"database is a link",
         {{"manifest.json", manifest}, {"database.db", "/etc/passwd", true}},
         "Invalid backup file: database is a link"},
        {"logo over 10 MiB",
         {{"manifest.json", manifest},
          {"database.db", database},
          {"logo/company_logo.png", big_logo}},
         "Invalid backup file: logo company_logo.png is larger than 10 MB"},
    };
    // Written after good.zip was exported. The fixture archives carry no logo unless a case adds
    // one, and this file must outlast each refusal.
    write_bytes(shop.logo_folder() / "company_logo.png", "kept");
    const std::vector<std::string> before = full_dump(shop.harness.pool());
    // The message alone does not prove that nothing happened, so the live rows, the logo and the
    // backups folder are checked after each refusal. The empty backups folder shows that the
    // archive is judged before the safety copy is made.
    auto check = [&](const fs::path& archive, const std::string& expected, const char* name) {
        const CommandResult result = shop.import_from(archive);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_EQ(result.text, expected) << name;
        EXPECT_EQ(first_difference(full_dump(shop.harness.pool()), before), "") << name;
        EXPECT_EQ(names_in(shop.logo_folder()), std::vector<std::string>{"company_logo.png"})
            << name;
        EXPECT_EQ(read_bytes(shop.logo_folder() / "company_logo.png"), "kept") << name;
        EXPECT_EQ(names_in(shop.harness.paths().backups), std::vector<std::string>{}) << name;
        // No scratch file is left beside the database.
        for (const std::string& file : names_in(shop.harness.paths().data))
            EXPECT_TRUE(file.starts_with("business.db")) << name << ": " << file;
    };
    for (const Case& c : cases) {
        const fs::path archive = folder / (std::string(c.name) + ".zip");
        write_zip(archive, c.members);
        check(archive, c.error, c.name);
    }

    // Sizes that lie: an entry longer than it declares, and one declaring more than any disk.
    const fs::path longer = folder / "longer.zip";
    write_zip(longer, {{"manifest.json", manifest}, {"database.db", database}});
    // The entry's declared size is lowered to 4096 while its data still unpacks to the whole
    // database. Unpacking must notice the surplus rather than stop at the declared length and
    // accept a cut-off file.
    testing::patch_declared_size(longer, "database.db", 4096);
    check(longer, "Invalid backup file: damaged entry database.db", "longer than declared");
    const fs::path huge = folder / "huge.zip";
    // 1ull << 50 is 1,125,899,906,842,624 bytes, one pebibyte. The archive holds nothing like that
    // much data, so the refusal rests on the declared size compared with the free space.
    testing::write_zip_declaring(huge, "database.db", 1ull << 50);
    check(huge, "Not enough free disk space to import the backup", "larger than the disk");
    check(folder / "missing.zip", "Backup file not found", "missing archive");
    write_bytes(folder / "not_a_zip.zip", "plain text");
    check(folder / "not_a_zip.zip", "Not a zip archive", "not a ZIP archive");
}

TEST(BackupArchive, LogoEntriesLandInTheLogoFolderOrNowhere) {
    ScriptedShop shop;
    seed_shop(shop.harness);
    const fs::path good = shop.harness.paths().app_data / "good.zip";
    shop.export_to(good);
    const std::string database = entries_of(good).at(0).bytes;
    const fs::path archive = shop.harness.paths().app_data / "names.zip";
    const fs::path absolute = shop.harness.paths().app_data / "abs" / "x.png";
    // Only entries below "logo/" count, and only their last name is used: "logo/../../up.png"
    // becomes up.png and "logo/sub/deep.png" becomes deep.png. The names without that prefix, the
    // bare folder, "..", the name with a drive letter and the link are skipped, and the import
    // still succeeds.
    write_zip(archive, {{"manifest.json", "null"},
                        {"database.db", database},
                        {"../x.png", "up"},
                        {absolute.string(), "absolute"},
                        {"logo/../../up.png", "climbed"},
                        {"logo/sub/deep.png", "deep"},
                        {"logo/sub/", ""},
                        {"logo/..", "dots"},
                        {"logo/c:x.png", "drive"},
                        {"logo/link.png", "/etc/passwd", true}});
    const CommandResult result = shop.import_from(archive);
    ASSERT_TRUE(result.ok) << result.text;
    // A manifest of "null" is valid JSON, so it is accepted and handed back as it is.
    EXPECT_TRUE(json::parse(result.text).at("manifest").is_null());
    EXPECT_EQ(names_in(shop.logo_folder()), (std::vector<std::string>{"deep.png", "up.png"}));
    // These are the places the names would reach if they were joined to the data folder or the
    // logo folder as written.
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(shop.harness.paths().app_data.parent_path() / "x.png"));
    EXPECT_FALSE(fs::exists(shop.harness.paths().app_data / "x.png"));
    EXPECT_FALSE(fs::exists(shop.harness.paths().app_data.parent_path() / "up.png"));
}

TEST(BackupArchive, AClientTerminalMakesAndRestoresNoBackupOfItsOwnData) {
    ScriptedShop shop;
    seed_shop(shop.harness);
    // The copy and the archive are made before the switch to client mode. Restore and import then
    // get valid input, and the mode is the only reason left to refuse them.
    const fs::path copy = shop.harness.ok("backup_create").at("path").get<std::string>();
    const fs::path archive = shop.harness.paths().app_data / "standalone.zip";
    shop.export_to(archive);
    shop.harness.set_connection_mode("client", "http://127.0.0.1:9");
    const std::pair<const char*, json> cases[] = {
        {"backup_create", json::object()},
        {"backup_export", json::object()},
        {"backup_import", json::object()},
        {"backup_restore", {{"backupPath", copy.string()}}},
    };
    // Taken after the mode was set, so that change is not mistaken for one made by a refused
    // command.
    const std::vector<std::string> before = full_dump(shop.harness.pool());
    const std::vector<std::string> copies = names_in(shop.harness.paths().backups);
    const size_t dialogs = shop.platform.dialogs().size();
    for (const auto& [name, args] : cases) {
        // An answer is ready, so a dialog opened by mistake would let the command go on and change
        // something instead of ending as a cancel.
        shop.platform.script_dialogs({archive});
        EXPECT_EQ(shop.harness.error(name, args),
                  "This computer uses the shop's data on the server computer: make and restore "
                  "backups there")
            << name;
        EXPECT_EQ(first_difference(full_dump(shop.harness.pool()), before), "") << name;
        EXPECT_EQ(names_in(shop.harness.paths().backups), copies) << name;
        EXPECT_EQ(shop.platform.dialogs().size(), dialogs) << name;  // no dialog was opened
    }
}

// A database in write-ahead-log mode takes no pages of another size: a copy or an archive made with
// another page size is rebuilt before it replaces the live data.
TEST(BackupArchive, ADatabaseWithAnotherPageSizeReplacesTheLiveData) {
    constexpr int k_other_page_size = 8192;
    struct Case {
        const char* name;
        // Makes a copy or an archive of the shop's data with the other page size.
        fs::path (*make)(ScriptedShop& shop);
        // Both steps are plain function pointers, which lambdas can fill only if they capture
        // nothing; the shop is therefore passed in.
        CommandResult (*restore)(ScriptedShop& shop, const fs::path& made);
    };
    const Case cases[] = {
        {"a backup copy",
         [](ScriptedShop& shop) {
             const fs::path copy = shop.harness.ok("backup_create").at("path").get<std::string>();
             // The copy is changed in place as a file, without the running app, and keeps the path
             // that the restore command is given.
             testing::run_on_file(copy, testing::page_size_statements(k_other_page_size));
             return copy;
         },
         [](ScriptedShop& shop, const fs::path& copy) {
             return shop.harness.call("backup_restore", {{"backupPath", copy.string()}});
         }},
        {"an archive",
         [](ScriptedShop& shop) {
             const fs::path exported = shop.harness.paths().app_data / "exported.zip";
             shop.export_to(exported);
             const fs::path database = shop.harness.paths().app_data / "rebuilt.db";
             // A database cannot be altered inside an archive, so it is unpacked, rebuilt with the
             // other page size and packed again with its own manifest.
             write_bytes(database, entry_bytes(exported, "database.db"));
             testing::run_on_file(database, testing::page_size_statements(k_other_page_size));
             const fs::path archive = shop.harness.paths().app_data / "rebuilt.zip";
             write_zip(archive, {{"manifest.json", entry_bytes(exported, "manifest.json")},
                                 {"database.db", read_bytes(database)}});
             return archive;
         },
         [](ScriptedShop& shop, const fs::path& archive) { return shop.import_from(archive); }},
    };
    for (const Case& c : cases) {
        ScriptedShop shop;
        seed_shop(shop.harness);
        db::DbPool& pool = shop.harness.pool();
        const std::string live_page_size = testing::value_of(pool, "PRAGMA page_size");
        // If the live database already used 8192-byte pages, the replacement would meet no
        // difference and the test would prove nothing.
        ASSERT_NE(live_page_size, fmt::format("i:{}", k_other_page_size));
        const std::vector<std::string> saved = full_dump(pool);
        const fs::path made = c.make(shop);
        // Removes rows after the copy is made, so a restore that changed nothing could not pass
        // the comparison with the saved dump.
        testing::run_sql(shop.harness, "DELETE FROM customers");

        const CommandResult result = c.restore(shop, made);
        // An ASSERT would leave the whole test; recording the failure and going on still lets the
        // other case run.
        if (!result.ok) {
            ADD_FAILURE() << c.name << ": " << result.text;
            continue;
        }
        // The rebuild lists the schema's tables before its indexes; what they hold is the same.
        EXPECT_EQ(first_difference(sorted(full_dump(pool)), sorted(saved)), "") << c.name;
        // The incoming data adapts to the live file, not the other way round: the page size stays,
        // and so does write-ahead logging.
        EXPECT_EQ(testing::value_of(pool, "PRAGMA page_size"), live_page_size) << c.name;
        EXPECT_EQ(testing::value_of(pool, "PRAGMA journal_mode"), "t:wal") << c.name;
        // A write answered after the replacement is in the file the next start opens.
        shop.harness.ok("customers_create",
                        {{"customer", {{"name", "Bilal"}, {"phone", "03007654321"}}}});
        EXPECT_EQ(first_difference(dump_of_file(shop.harness.paths().database), full_dump(pool)),
                  "")
            << c.name;
    }
}

// Reads both figures through the commands that pages use, in one object, so that a single
// comparison covers them.
json balance_and_low_stock(AppHarness& harness) {
    return json{
        {"balance", harness.ok("cash_get_balance")},
        {"low_stock_count",
         harness.ok("dashboard_get_stats", {{"date", "2026-03-01"}}).at("low_stock_count")}};
}

// A restored copy and an imported archive bring the balance and the low-stock count of their rows,
// whether they were written by this release or by one that kept neither figure.
TEST(BackupArchive, ARestoreBringsTheBalanceAndLowStockCountOfItsRows) {
    struct Case {
        const char* name;
        bool older;
        bool archive;
    };
    // The flags are older and archive, in that order; together the rows cover each combination of
    // the two.
    const Case cases[] = {{"a copy", false, false},
                          {"a copy of an older release", true, false},
                          {"an archive", false, true},
                          {"an archive of an older release", true, true}};
    for (const Case& c : cases) {
        ScriptedShop shop;
        seed_shop(shop.harness);
        // The amounts have fractions and both directions, and one is paid online, so a balance
        // rebuilt from the wrong rows or without the payment method is likely to differ.
        testing::run_sql(shop.harness,
                         "INSERT INTO cash_flow (date, type, amount, payment_method) VALUES "
                         "('2026-03-01', 'IN', 70.35, 'cash'), ('2026-03-01', 'OUT', 0.1, "
                         "'cash'), ('2026-03-01', 'IN', 9.9, 'online')");
        testing::run_sql(shop.harness, "UPDATE stock SET current_quantity = 0 WHERE item_id = 1");
        // The expected figures are not written down: what the app answers before the copy is made
        // has to come back after the restore.
        const json saved = balance_and_low_stock(shop.harness);

        const fs::path database = shop.harness.paths().app_data / "made.db";
        if (c.archive) {
            const fs::path exported = shop.harness.paths().app_data / "exported.zip";
            shop.export_to(exported);
            // Both ways lead to the same loose database file, so the step back to an older release
            // below is written once.
            write_bytes(database, entry_bytes(exported, "database.db"));
        } else {
            fs::copy_file(shop.harness.ok("backup_create").at("path").get<std::string>(), database);
        }
        // Changes the loose file only. The live shop keeps its figures, and the restore has to
        // work them out from the rows it brings.
        if (c.older) testing::run_on_file(database, testing::k_without_kept_figures);
        // A copy to restore is placed among the shop's backups under a name like theirs, while an
        // archive may lie anywhere the dialog can reach.
        const fs::path made = c.archive ? shop.harness.paths().app_data / "made.zip"
                                        : shop.harness.paths().backups / "business_backup_made.db";
        if (c.archive) {
            write_zip(made, {{"manifest.json", R"({"appName": "Tillora Manager"})"},
                             {"database.db", read_bytes(database)}});
        } else {
            fs::copy_file(database, made);
        }
        // Removes the large cash entry and empties the stock of every product, so the figures move
        // away from the saved ones.
        testing::run_sql(shop.harness, "DELETE FROM cash_flow WHERE amount = 70.35");
        testing::run_sql(shop.harness, "UPDATE stock SET current_quantity = 0");
        // Without a difference here, figures left over from before the restore would pass the last
        // check.
        ASSERT_NE(balance_and_low_stock(shop.harness), saved) << c.name;

        const CommandResult result =
            c.archive ? shop.import_from(made)
                      : shop.harness.call("backup_restore", {{"backupPath", made.string()}});
        ASSERT_TRUE(result.ok) << c.name << ": " << result.text;
        // Equality shows that the figures came with the restored rows and were neither kept from
        // the live data nor left missing for the older release.
        EXPECT_EQ(balance_and_low_stock(shop.harness), saved) << c.name;
    }
}

}  // namespace
}  // namespace tillora
