#pragma once
// The backup archive: one ZIP file holding a snapshot of the database ("database.db"), the company
// logo files ("logo/company_logo*") and "manifest.json", for keeping the data elsewhere or moving
// it to another computer. Export and import act on this terminal only.

#include <cstdint>
#include <filesystem>
#include <string>

#include "db/pool.h"
#include "util/app_paths.h"
#include "util/json_writer.h"

namespace tillora {

struct ExportedArchive {
    std::filesystem::path path;
    std::uint64_t size = 0;  // 0 when the written file's size cannot be read
    std::string timestamp;   // the manifest's exportDate
};

// Writes the archive at `archive`. The database entry is one moment of the live data however many
// writers go on; an earlier file at the path is only replaced by a complete archive. Throws
// CommandError ("Database file not found", "A backup cannot be saved in the database's own
// folder", libzip's or the system's text).
ExportedArchive export_backup_zip(db::DbPool& pool, const AppPaths& paths,
                                  const std::filesystem::path& archive);

inline constexpr std::uint64_t k_max_logo_bytes = 10 * 1024 * 1024;

// Puts the archive's database and logo files in place of this terminal's, and answers its
// manifest (any JSON value). Everything is read, checked and upgraded before anything changes, a
// safety copy of the current data is made, and the live data is then replaced in one transaction,
// served at once without a restart. Entries are streamed within their declared sizes; a database
// that is not SQLite, is damaged or is a link, a logo over 10 MiB, and a database larger than the
// free disk are refused; logo entries land in the logo folder or nowhere. Throws CommandError; the
// data and the logo files are then as they were.
json import_backup_zip(db::DbPool& pool, const AppPaths& paths,
                       const std::filesystem::path& archive);

}  // namespace tillora
