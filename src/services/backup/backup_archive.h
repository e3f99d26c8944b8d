#pragma once
// The backup archive: one ZIP file holding a snapshot of the database ("database.db"), the company
// logo files ("logo/company_logo*"), the other files the data names (the receipt logo and the
// product pictures, data_files.h) and "manifest.json", for keeping the data elsewhere or moving
// it whole to another computer. Export and import act on this terminal only.

#include <cstdint>
#include <filesystem>
#include <string>

#include "db/pool.h"
#include "services/backup/data_files.h"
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

// Puts the archive's database, logo files and the pictures its data names in place of this
// terminal's, points the data at them there, and answers its manifest (any JSON value). An archive
// of an earlier release, without pictures, imports as it did. Everything is read, checked and upgraded before anything changes, a
// safety copy of the current data is made, and the live data is then replaced in one transaction,
// served at once without a restart. Entries are streamed within their declared sizes; a database
// that is not SQLite, is damaged or is a link, a logo or picture over 10 MiB, and files larger than
// the free disk are refused; logo entries land in the logo folder or nowhere, pictures in their
// own folder. Throws CommandError; the data and the files are then as they were.
json import_backup_zip(db::DbPool& pool, const AppPaths& paths,
                       const std::filesystem::path& archive);

}  // namespace tillora
