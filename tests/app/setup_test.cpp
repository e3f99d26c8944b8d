// Set-up on a new data folder and on one that an earlier release left readable to everyone: the
// folders end up 0700 and the database with its side files 0600.

#include "app/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "services/backup/sqlite_snapshot.h"
#include "support/temp_dir.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

fs::perms permissions_of(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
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
            EXPECT_EQ(permissions_of(file), fs::perms::owner_read | fs::perms::owner_write)
                << c.name << ": " << file;
        }
    }
}

}  // namespace
}  // namespace tillora
