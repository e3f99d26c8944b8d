/*
 * Reads the file paths stored in a database, matches them with files on disk or entries in an
 * archive, and rewrites them for this data folder. The three public functions each open the
 * database by its path and collect the stored paths through one shared helper, so they agree on
 * which values count. Each path is tied to the folder of its kind, and files are looked up there
 * by plain name or by a check against that folder. Company logos take part only in the rewriting,
 * not in the two file lists.
 */
#include "services/backup/data_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "db/connection.h"
#include "db/query.h"
#include "db/writes/item_writes.h"
#include "db/writes/settings_writes.h"
#include "services/printing/logo_files.h"
#include "util/command_error.h"
#include "util/stored_path.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

enum class Kind { picture, company_logo, receipt_logo };

// The path is kept exactly as the database holds it, because the old text is needed again to find
// the products to repoint.
struct StoredPath {
    Kind kind;
    std::string path;
};

// How long a connection waits for another one's lock before the statement fails.
constexpr std::chrono::milliseconds k_busy_timeout{5'000};

fs::path folder_of(const AppPaths& paths, Kind kind) {
    switch (kind) {
        case Kind::picture:
            return paths.product_images;
        case Kind::company_logo:
            return logo_folder(paths, Logo::company);
        case Kind::receipt_logo:
            return logo_folder(paths, Logo::receipt);
    }
    // The switch covers every kind, so only a value outside the enumeration would get here.
    return {};
}

// Only text paths count; a NULL, an empty text or a value of another kind names no file.
std::vector<StoredPath> stored_paths(db::Connection& connection) {
    std::vector<StoredPath> stored;
    const auto text = [](const db::Row& row) { return std::string(row.text_value(0)); };
    // Grouping yields a picture shared by several products once, placed by its lowest product id:
    // products 1, 2 and 3 with a, b and a give a, then b.
    for (std::string& path :
         db::fetch_all(connection,
                       "SELECT image_path FROM items WHERE typeof(image_path) = 'text' AND "
                       "image_path <> '' GROUP BY image_path ORDER BY MIN(id)",
                       {}, text)) {
        stored.push_back({Kind::picture, std::move(path)});
    }
    for (const auto& [kind, column] : {std::pair{Kind::company_logo, "logo_path"},
                                       std::pair{Kind::receipt_logo, "receipt_logo_path"}}) {
        // A column name cannot be bound as a parameter, so it is formatted in; it comes only from
        // the fixed pair above, never from data.
        const std::string sql = fmt::format(
            "SELECT {0} FROM settings WHERE id = 1 AND typeof({0}) = 'text' AND {0} <> ''", column);
        if (auto path = db::fetch_optional(connection, sql, {}, text))
            stored.push_back({kind, std::move(*path)});
    }
    return stored;
}

void store_path(db::Connection& connection, const StoredPath& stored, const std::string& path) {
    switch (stored.kind) {
        case Kind::picture:
            // Takes the old path as well as the new one, since the list holds distinct paths and
            // no product ids. The logos need no old path, as they are read from the single
            // settings row.
            db::repoint_item_images(connection, stored.path, path);
            break;
        case Kind::company_logo:
            db::set_company_logo_path(connection, path);
            break;
        case Kind::receipt_logo:
            db::set_receipt_logo_path(connection, path);
            break;
    }
}

}  // namespace

std::vector<DataFile> named_files(const fs::path& database, const AppPaths& paths) {
    db::Connection connection(database, k_busy_timeout);
    std::vector<DataFile> files;
    for (const StoredPath& stored : stored_paths(connection)) {
        if (stored.kind == Kind::company_logo) continue;  // the archive carries every company logo
        const fs::path folder = folder_of(paths, stored.kind);
        const std::optional<std::string> name = plain_file_name(stored.path);
        const std::optional<fs::path> file = stored_file_in_folder(folder, stored.path);
        if (!name || !file) continue;
        // The entry is named from the stored text, not from the resolved file, because
        // incoming_files builds its lookup name the same way and must find the entry again.
        const std::string entry = stored_path_text(folder, *name);
        // Different texts can lead to one entry, such as an absolute and a relative path to the
        // same picture, and the archive carries each name once.
        if (std::any_of(files.begin(), files.end(),
                        [&](const DataFile& other) { return other.entry == entry; }))
            continue;
        files.push_back(
            {entry, stored.kind == Kind::picture ? "product-image" : "receipt-logo", *file});
    }
    return files;
}

std::vector<IncomingFile> incoming_files(const ZipFile& archive, const fs::path& candidate,
                                         const AppPaths& paths) {
    db::Connection connection(candidate, k_busy_timeout);
    std::vector<IncomingFile> files;
    for (const StoredPath& stored : stored_paths(connection)) {
        if (stored.kind == Kind::company_logo) continue;  // the logo entries come as a whole
        const std::optional<std::string> name = plain_file_name(stored.path);
        if (!name) continue;
        const fs::path folder = folder_of(paths, stored.kind);
        std::optional<ZipEntry> entry = archive.find(stored_path_text(folder, *name));
        // A named file that the archive lacks is no error, so archives without pictures still
        // import.
        if (!entry || entry->is_link) continue;
        // The target is built from this terminal's folder and the plain name, so the archive does
        // not choose where a file lands.
        const fs::path target = folder / *name;
        if (std::any_of(files.begin(), files.end(),
                        [&](const IncomingFile& other) { return other.target == target; }))
            continue;
        // Tests the size the entry declares, before anything is extracted: exactly 10485760 bytes
        // pass, one more refuses the whole import instead of dropping the picture.
        if (entry->size > k_max_picture_bytes) {
            throw CommandError(
                fmt::format("Invalid backup file: picture {} is larger than 10 MB", *name));
        }
        files.push_back({std::move(*entry), target});
    }
    return files;
}

void settle_stored_paths(const fs::path& candidate, const AppPaths& paths,
                         const std::vector<fs::path>& arriving) {
    db::Connection connection(candidate, k_busy_timeout);
    db::Transaction transaction(connection);
    // The paths are read in full before the first write, so the updates do not disturb a query
    // still running.
    for (const StoredPath& stored : stored_paths(connection)) {
        const fs::path folder = folder_of(paths, stored.kind);
        std::optional<fs::path> file = stored_file_in_folder(folder, stored.path);
        if (const std::optional<std::string> name = plain_file_name(stored.path)) {
            // An arriving file may not be on disk yet, so the lookup above can miss it. The
            // comparison is by path, which works because incoming_files also builds its targets as
            // folder plus plain name.
            if (std::find(arriving.begin(), arriving.end(), folder / *name) != arriving.end())
                file = folder / *name;
        }
        // With neither an arriving nor an existing file there is nothing to point at, and the
        // stored text stays untouched.
        if (!file) continue;
        const std::string settled = stored_path_text(folder, *file);
        // Paths already in the settled form cause no write, so running this again on the same data
        // changes nothing.
        if (settled != stored.path) store_path(connection, stored, settled);
    }
    transaction.commit();
}

}  // namespace tillora
