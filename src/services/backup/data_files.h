#pragma once
// The files that the data names besides the company logos: each product's picture and the receipt
// logo. An archive carries each file once, under the name its stored path gets in a data folder,
// "product_images/{name}" or "logos/{name}"; an import takes only the entries that its own
// database names, so an archive cannot bring more than the data refers to. Restores and imports
// then point the stored paths at the files' places in this data folder, relative to it
// (util/stored_path.h), which also turns the absolute paths of earlier releases relative.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "services/backup/zip_file.h"
#include "util/app_paths.h"

namespace tillora {

// The largest logo or product picture an archive may bring; the pages send at most 2 MiB.
inline constexpr std::uint64_t k_max_picture_bytes = 10 * 1024 * 1024;

// A file of this data folder that the data names, as the archive carries it.
struct DataFile {
    std::string entry;           // "product_images/{name}" or "logos/{name}"
    std::string type;            // the manifest's "product-image" or "receipt-logo"
    std::filesystem::path file;  // the file's canonical path here
};

// The files that the database at `database` names, each once: the pictures in the order of their
// first product, then the receipt logo. A path that names nothing inside its folder is left out.
// Throws DbError.
std::vector<DataFile> named_files(const std::filesystem::path& database, const AppPaths& paths);

// An archive entry that an import puts in place, and the file it becomes in this data folder.
struct IncomingFile {
    ZipEntry entry;
    std::filesystem::path target;
};

// The entries of `archive` that the database at `candidate` names; links are passed over. Throws
// CommandError for an entry over k_max_picture_bytes, DbError when the database cannot be read.
std::vector<IncomingFile> incoming_files(const ZipFile& archive,
                                         const std::filesystem::path& candidate,
                                         const AppPaths& paths);

// Points the stored paths of the database at `candidate` (pictures and both logos) at
// "{folder}/{name}" when that file is `arriving` (an import's targets) or the path already names a
// file in its folder; any other path stays as it is. One transaction. Throws DbError.
void settle_stored_paths(const std::filesystem::path& candidate, const AppPaths& paths,
                         const std::vector<std::filesystem::path>& arriving);

}  // namespace tillora
