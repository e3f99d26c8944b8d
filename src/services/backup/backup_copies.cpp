/*
 * Makes, lists, rotates and restores the copies in the backups folder. A new copy is written as a
 * scratch database in that folder and takes its final name only once complete, after which the
 * oldest copies beyond the limit are deleted. Rotation works from the same listing that callers
 * get, so the name test and the sort order decide what is deleted as well as what is shown. A
 * restore goes the other way: the chosen copy becomes a scratch database in the data folder, is
 * checked, upgraded and has its paths settled there, and replaces the live data as the last step.
 */
#include "services/backup/backup_copies.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "services/backup/data_files.h"
#include "services/backup/restore_candidate.h"
#include "services/backup/scratch_database.h"
#include "services/backup/sqlite_snapshot.h"
#include "util/command_error.h"
#include "util/confined_path.h"
#include "util/local_time_text.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// Guards deletion as well as listing: rotation removes only what the listing returns, so a file
// with any other name in the folder stays.
bool is_copy_name(std::string_view name) {
    return (name.starts_with("business_backup_") || name.starts_with("bakery_backup_")) &&
           name.ends_with(".db");
}

// The copy's path for this moment; when a copy made within the same second (`spare` among them)
// already has that name, the first free numbered name, so that no copy ever replaces another.
fs::path copy_path(const fs::path& backups, const std::optional<fs::path>& spare) {
    const std::string stamp = local_file_stamp(system_clock::now());
    fs::path path = backups / fmt::format("business_backup_{}.db", stamp);
    std::error_code error;
    const auto taken = [&](const fs::path& candidate) {
        return fs::exists(candidate, error) || (spare && fs::equivalent(candidate, *spare, error));
    };
    // Numbering starts at 2: when the plain name for a stamp is taken, the stamp with "-2" is
    // tried, then "-3", and so on.
    for (int number = 2; taken(path); ++number)
        path = backups / fmt::format("business_backup_{}-{}.db", stamp, number);
    return path;
}

void rotate(const fs::path& backups, const std::optional<fs::path>& spare) {
    std::vector<BackupInfo> copies = list_backups(backups);
    std::error_code error;
    // The spare copy leaves the list before counting, so it uses none of the kept places: with
    // eleven copies of which one is spare, ten remain and nothing is deleted.
    if (spare) {
        std::erase_if(copies, [&](const BackupInfo& info) {
            return fs::equivalent(info.path, *spare, error);
        });
    }
    // The list is newest first, so index 10 is the eleventh newest copy. Errors are ignored, and a
    // copy that cannot be removed now is tried again at the next rotation.
    for (size_t i = k_kept_backups; i < copies.size(); ++i) {
        fs::remove(copies[i].path, error);
        remove_side_files(copies[i].path);
    }
}

// The file clock may have another epoch and a finer tick than the system clock, so the time is
// converted first and then cast to the system clock's precision.
system_clock::time_point system_time(fs::file_time_type time) {
    return std::chrono::time_point_cast<system_clock::duration>(
        std::chrono::file_clock::to_sys(time));
}

}  // namespace

CreatedBackup create_backup(db::DbPool& pool, const AppPaths& paths,
                            const std::optional<fs::path>& spare) {
    std::error_code error;
    if (!fs::exists(paths.database, error)) throw CommandError("Database file not found");
    // Scratch and final name share one folder, so the rename never has to cross file systems.
    ScratchDatabase snapshot(paths.backups);
    {
        // The inner block gives the connection back before the renaming and the rotation, which
        // need no database.
        auto connection = pool.acquire();
        write_snapshot(connection->handle(), snapshot.path());
    }
    const fs::path path = copy_path(paths.backups, spare);
    snapshot.rename_to(path);
    // Runs only after the new copy has its name, so the new copy counts among those kept, and a
    // failed snapshot throws before any older copy is deleted.
    rotate(paths.backups, spare);
    return {path, local_rfc3339(system_clock::now())};
}

void make_safety_copy(db::DbPool& pool, const AppPaths& paths,
                      const std::optional<fs::path>& spare) {
    try {
        create_backup(pool, paths, spare);
    } catch (const std::exception&) {
        // A full disk or an unwritable folder costs the way back, not the replacement asked for.
    }
}

std::vector<BackupInfo> list_backups(const fs::path& backups) {
    std::vector<BackupInfo> copies;
    std::error_code error;
    fs::directory_iterator listing(backups, error);
    if (error) return copies;
    for (const fs::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        if (!is_copy_name(name)) continue;
        const std::uintmax_t size = entry.file_size(error);
        // A file whose size or time cannot be read, for instance because it was deleted meanwhile,
        // is passed over without ending the listing.
        if (error) continue;
        const fs::file_time_type modified = entry.last_write_time(error);
        if (error) continue;
        const system_clock::time_point created = system_time(modified);
        copies.push_back({name, (backups / name).string(), size, local_rfc3339(created),
                          local_date_time(created)});
    }
    std::stable_sort(copies.begin(), copies.end(), [](const BackupInfo& a, const BackupInfo& b) {
        return a.created > b.created;
    });
    return copies;
}

void restore_backup(db::DbPool& pool, const AppPaths& paths, const fs::path& chosen) {
    const std::optional<fs::path> copy = regular_file_in_folder(paths.backups, chosen);
    if (!copy) throw CommandError("Backup file not found");
    // The checks and upgrades run on a scratch copy, so the chosen copy is read and never changed.
    ScratchDatabase candidate(paths.data);
    std::error_code error;
    fs::copy_file(*copy, candidate.path(), fs::copy_options::overwrite_existing, error);
    if (error) throw CommandError(error.message());
    // A copy of an older release may carry its write-ahead log beside it.
    const fs::path log = copy->string() + "-wal";
    // SQLite finds a write-ahead log by the database's name plus "-wal", so the log is copied
    // under the scratch name. Without it, changes not yet moved into the main file would be
    // missing from the restored data.
    if (fs::is_regular_file(log, error)) {
        fs::copy_file(log, candidate.path().string() + "-wal", error);
        if (error) throw CommandError(error.message());
    }
    check_and_upgrade(candidate.path(), pool);
    // Comes after the upgrade because it reads columns that an older release's copy may lack. No
    // files arrive with a plain copy, so only paths that already lead to a file here are
    // rewritten.
    settle_stored_paths(candidate.path(), paths, {});
    // The chosen copy is passed as spare because the new safety copy could otherwise push it out
    // of the folder. Coming after the checks, this step is not reached for a file that is refused.
    make_safety_copy(pool, paths, copy);
    replace_live_data(candidate.path(), pool);
}

std::string format_size(std::uint64_t bytes) {
    if (bytes == 0) return "0 Bytes";
    static constexpr const char* k_units[] = {"Bytes", "KB", "MB", "GB"};
    const double value = static_cast<double>(bytes);
    // The divisor is the natural logarithm of 1024, so the quotient is the logarithm to base 1024:
    // 1536 bytes give about 1.06, floored to 1, and print as "1.50 KB". Zero has no logarithm and
    // is answered above.
    int power = static_cast<int>(std::floor(std::log(value) / 6.931471805599453));
    // Keeps the index inside the unit table: 2048 GB would give power 4 but stays at 3 and prints
    // as "2048.00 GB".
    power = std::clamp(power, 0, 3);
    return fmt::format("{:.2f} {}", value / std::pow(1024.0, power), k_units[power]);
}

json backup_info_to_json(const BackupInfo& info) {
    return json{{"name", info.name},       {"path", info.path},
                {"size", info.size},       {"sizeFormatted", format_size(info.size)},
                {"created", info.created}, {"createdFormatted", info.created_formatted}};
}

}  // namespace tillora
