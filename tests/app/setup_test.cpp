// Set-up on a new data folder and on one that an earlier release left readable to everyone: the
// folders end up 0700 and the database with its side files 0600, and so do the folders of the
// shop's files and the files that the commands write into them. The tests run as root, so the
// mode bits are checked, not whether another user could open a file.

#include "app/setup.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/backup/sqlite_snapshot.h"
#include "support/app_harness.h"
#include "support/backup_fixture.h"
#include "support/catalogue_fixture.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "util/base64_encode.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

fs::perms permissions_of(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

constexpr fs::perms k_private_file = fs::perms::owner_read | fs::perms::owner_write;

// Every folder and regular file below `folder` whose mode is not 0700 or 0600, as
// "path mode"; links are not followed.
std::vector<std::string> open_entries(const fs::path& folder) {
    std::vector<std::string> open;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = entry.symlink_status();
        const fs::perms mode = status.permissions() & fs::perms::all;
        const bool is_folder = fs::is_directory(status);
        if (!is_folder && !fs::is_regular_file(status)) continue;
        if (mode != (is_folder ? fs::perms::owner_all : k_private_file)) {
            open.push_back(fmt::format("{} {:o}", fs::relative(entry.path(), folder).string(),
                                       static_cast<unsigned>(mode)));
        }
    }
    return open;
}

constexpr fs::perms k_open_folder = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;
constexpr fs::perms k_open_file =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// What an earlier release left: open folders and a database in use, its log and index beside it,
// all readable by every user. The returned connection keeps the side files in place.
std::unique_ptr<SqliteFile> earlier_release(const fs::path& app_data) {
    const fs::path database = app_data / "data" / "business.db";
    fs::create_directories(database.parent_path());
    auto open = std::make_unique<SqliteFile>(database);
    open->first_column("PRAGMA journal_mode = WAL");
    open->first_column("CREATE TABLE earlier (note TEXT)");
    for (const fs::path& folder : {app_data, database.parent_path()})
        fs::permissions(folder, k_open_folder);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::permissions(database.string() + suffix, k_open_file);
    return open;
}

TEST(Setup, TheDataFolderAndTheDatabaseFilesAreTheirUsersAlone) {
    struct Case {
        const char* name;
        std::unique_ptr<SqliteFile> (*prepare)(const fs::path& app_data);
    };
    const Case cases[] = {
        {"a new data folder", [](const fs::path&) { return std::unique_ptr<SqliteFile>(); }},
        {"an earlier release's data folder", earlier_release},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const fs::path app_data = dir.path() / "app";
        const std::unique_ptr<SqliteFile> earlier = c.prepare(app_data);
        const std::unique_ptr<App> app = setup_app(app_data);
        const AppPaths& paths = app->paths();
        for (const fs::path& folder : {paths.app_data, paths.data})
            EXPECT_EQ(permissions_of(folder), fs::perms::owner_all) << c.name << ": " << folder;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path file = paths.database.string() + suffix;
            ASSERT_TRUE(fs::exists(file)) << c.name << ": " << file;
            EXPECT_EQ(permissions_of(file), k_private_file) << c.name << ": " << file;
        }
    }
}

TEST(Setup, AnEarlierReleasesFileFoldersAreTightenedWithTheirContent) {
    testing::TempDir dir;
    const fs::path app_data = dir.path() / "app";
    const fs::path outside = dir.path() / "outside.png";
    testing::write_bytes(outside, "not the shop's");
    fs::permissions(outside, k_open_file);
    const char* files[] = {
        "backups/business_backup_2024-01-01T10-00-00.db",
        "product_images/product_1_1700000000000.png",
        "logo/company_logo.png",
        "logo/older/company_logo.jpg",
        "logos/receipt_logo_1700000000000.png",
        "temp/print_preview.html",
        "reports/2024-01-01.xlsx",
    };
    for (const char* file : files) {
        testing::write_bytes(app_data / file, file);
        fs::permissions(app_data / file, k_open_file);
    }
    for (const char* folder :
         {"backups", "product_images", "logo", "logo/older", "logos", "temp", "reports"}) {
        fs::permissions(app_data / folder, k_open_folder);
    }
    // A link is neither followed nor changed: the file it names is not the shop's.
    fs::create_symlink(outside, app_data / "product_images" / "linked.png");

    const std::unique_ptr<App> app = setup_app(app_data);
    EXPECT_EQ(open_entries(app_data), std::vector<std::string>{});
    for (const char* file : files) EXPECT_EQ(testing::read_bytes(app_data / file), file) << file;
    EXPECT_EQ(permissions_of(outside), k_open_file);
}

TEST(Setup, WhatTheCommandsWriteStaysTheirUsersAlone) {
    testing::ScriptedPlatform platform;
    testing::AppHarness harness(platform);
    const AppPaths& paths = harness.paths();
    const std::string png = "data:image/png;base64," + encode_base64("picture bytes");
    testing::seed_shop(harness);
    const json picture = harness.ok("items_save_image", {{"itemId", 1}, {"imageDataUrl", png}});
    testing::run_sql(harness, "UPDATE items SET image_path = ?1 WHERE id = 1",
                     {picture.at("imagePath").get<std::string>()});
    harness.ok("settings_update_logo", {{"logoDataUrl", png}});
    harness.ok("settings_save_receipt_logo", {{"dataUrl", png}});
    harness.ok("backup_create");
    harness.ok("print_html", {{"html", "<p>receipt</p>"}});
    harness.ok("reports_generate", {{"date", "2025-01-05"}});
    // An archive's pictures and logos come in through the import's staging folder.
    testing::TempDir elsewhere;
    const fs::path archive = elsewhere.path() / "shop.zip";
    platform.script_dialogs({archive, archive});
    harness.ok("backup_export");
    fs::remove_all(paths.product_images);
    fs::remove_all(paths.company_logo);
    harness.ok("backup_import");

    struct Case {
        const char* what;
        fs::path folder;
    };
    const Case cases[] = {
        {"the product picture", paths.product_images},
        {"the company logo", paths.company_logo},
        {"the receipt logo", paths.receipt_logos},
        {"the backups", paths.backups},
        {"the print preview", paths.temp},
        {"the report", paths.reports},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(permissions_of(c.folder), fs::perms::owner_all) << c.what;
        EXPECT_FALSE(testing::names_in(c.folder).empty()) << c.what;
    }
    EXPECT_EQ(open_entries(paths.app_data), std::vector<std::string>{});
}

}  // namespace
}  // namespace tillora
