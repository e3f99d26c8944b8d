#pragma once
// The backup copies in the backups folder: "business_backup_{local stamp}.db", each one moment of
// the live database taken through SQLite's backup API while the program goes on writing, the
// newest ten kept. Copies named "bakery_backup_*.db" by older releases are listed and rotated too.
// A restore puts a copy's data in place of the live data without a restart (restore_candidate.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "util/app_paths.h"
#include "util/json_writer.h"

namespace tillora {

struct BackupInfo {
    std::string name;
    std::string path;
    std::uint64_t size = 0;
    std::string created;            // local RFC 3339 of the modification time
    std::string created_formatted;  // "%Y-%m-%d %H:%M:%S" of the same
};

struct CreatedBackup {
    std::filesystem::path path;
    std::string timestamp;  // local RFC 3339, read when the copy is done
};

inline constexpr size_t k_kept_backups = 10;

// Makes a copy of the live database and rotates the folder. `spare` (the copy a restore is about to
// read) is never removed by the rotation. No copy replaces another made within the same second:
// the new copy then takes a numbered name. Throws CommandError ("Database file not found" when the
// database file is missing, else the system's or SQLite's text); nothing is left half-written.
CreatedBackup create_backup(db::DbPool& pool, const AppPaths& paths,
                            const std::optional<std::filesystem::path>& spare = std::nullopt);

// The same before data is replaced, where a failure must not stop the replacement: it is ignored.
void make_safety_copy(db::DbPool& pool, const AppPaths& paths,
                      const std::optional<std::filesystem::path>& spare = std::nullopt);

// The copies, newest modification time first (equal times in listing order). Never fails: a
// missing or unreadable folder has none.
std::vector<BackupInfo> list_backups(const std::filesystem::path& backups);

// Puts the copy's data in place of the live data. Only a regular file inside the backups folder,
// after following links, is taken ("Backup file not found" otherwise). The copy is checked and
// upgraded first, its stored paths of files in this data folder made relative (data_files.h), and
// a safety copy of the current data is made; any failure leaves the data as it was. Throws
// CommandError.
void restore_backup(db::DbPool& pool, const AppPaths& paths, const std::filesystem::path& chosen);

// "0 Bytes", "1023.00 Bytes", "1.12 KB", "1.00 MB", up to GB.
std::string format_size(std::uint64_t bytes);

json backup_info_to_json(const BackupInfo& info);

}  // namespace tillora
