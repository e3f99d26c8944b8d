// Copies and archives taken while the shop goes on writing: each must be an intact database that
// holds one moment of the data, never a mix of before and after a transaction.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "db/db_error.h"
#include "db/query.h"
#include "support/app_harness.h"
#include "support/backup_fixture.h"
#include "support/scripted_platform.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::value_of;

constexpr int k_writers = 4;
constexpr int k_snapshots = 16;

// The database entry of an archive, unpacked beside it.
fs::path unpack_database(const fs::path& archive) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(zip, nullptr) << archive;
    if (!zip) return {};
    zip_stat_t stat;
    zip_stat(zip, "database.db", 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen(zip, "database.db", 0);
    zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    zip_discard(zip);
    const fs::path database = archive.string() + ".db";
    testing::write_bytes(database, bytes);
    return database;
}

TEST(BackupUnderWrites, EverySnapshotHoldsOneMomentOfTheData) {
    testing::ScriptedPlatform platform;
    testing::AppHarness harness(platform);
    {
        // Each writer's transaction adds a ledger row and counts it in its tally, so a snapshot
        // holds one moment exactly when every tally equals its writer's number of rows.
        auto connection = harness.pool().acquire();
        db::execute(*connection, "CREATE TABLE ledger (writer INTEGER, filler TEXT)");
        db::execute(*connection, "CREATE TABLE tally (writer INTEGER PRIMARY KEY, n INTEGER)");
        for (int w = 0; w < k_writers; ++w)
            db::execute(*connection, "INSERT INTO tally VALUES (?1, 0)", {w});
    }
    std::atomic<bool> stop{false};
    std::atomic<int> failed_writes{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < k_writers; ++w) {
        writers.emplace_back([&, w] {
            while (!stop) {
                try {
                    auto connection = harness.pool().acquire();
                    db::Transaction transaction(*connection);
                    db::execute(*connection, "INSERT INTO ledger VALUES (?1, zeroblob(2000))", {w});
                    db::execute(*connection, "UPDATE tally SET n = n + 1 WHERE writer = ?1", {w});
                    transaction.commit();
                } catch (const db::DbError& error) {
                    // Four writers on a slow (sanitised) build can wait out the busy time-out; the
                    // writer tries again, as a till does, and anything else fails the test.
                    if ((error.code() & 0xff) != SQLITE_BUSY) ++failed_writes;
                }
            }
        });
    }

    std::vector<fs::path> snapshots;
    for (int i = 0; i < k_snapshots; ++i) {
        if (i % 2 == 0) {
            snapshots.push_back(harness.ok("backup_create").at("path").get<std::string>());
            // Each copy is kept under its own name: copies in one second share theirs.
            const fs::path kept = harness.paths().app_data / fmt::format("copy{}.db", i);
            fs::rename(snapshots.back(), kept);
            snapshots.back() = kept;
        } else {
            const fs::path archive = harness.paths().app_data / fmt::format("archive{}.zip", i);
            platform.script_dialogs({archive});
            harness.ok("backup_export");
            snapshots.push_back(unpack_database(archive));
        }
    }
    stop = true;
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failed_writes, 0);

    std::set<std::string> moments;
    for (const fs::path& snapshot : snapshots) {
        EXPECT_FALSE(fs::exists(snapshot.string() + "-wal")) << snapshot;
        auto pool = db::DbPool::connect({.file = snapshot});
        EXPECT_EQ(value_of(*pool, "PRAGMA integrity_check"), "t:ok") << snapshot;
        EXPECT_EQ(value_of(*pool,
                           "SELECT COUNT(*) FROM tally WHERE n != (SELECT COUNT(*) FROM ledger "
                           "WHERE ledger.writer = tally.writer)"),
                  "i:0")
            << snapshot;
        moments.insert(value_of(*pool, "SELECT COUNT(*) FROM ledger"));
    }
    EXPECT_GT(moments.size(), 1u);  // the writers were busy while the snapshots were taken
}

}  // namespace
}  // namespace tillora
