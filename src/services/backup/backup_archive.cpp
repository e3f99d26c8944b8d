#include "services/backup/backup_archive.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>
#include <vector>

#include "services/backup/backup_copies.h"
#include "services/backup/restore_candidate.h"
#include "services/backup/scratch_database.h"
#include "services/backup/sqlite_snapshot.h"
#include "services/backup/zip_file.h"
#include "services/printing/logo_files.h"
#include "util/command_error.h"
#include "util/confined_path.h"
#include "util/indented_json.h"
#include "util/local_time_text.h"
#include "util/private_files.h"
#include "util/stored_path.h"
#include "util/untrusted_json.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

constexpr std::string_view k_database_entry = "database.db";
constexpr std::string_view k_manifest_entry = "manifest.json";
constexpr std::string_view k_logo_prefix = "logo/";
constexpr std::string_view k_company_logo_prefix = "company_logo";
// A manifest is a few hundred bytes; anything near this is no manifest of ours.
constexpr std::uint64_t k_max_manifest_bytes = 1024 * 1024;

// ---- export ------------------------------------------------------------------------------------

// The DOS date and time fields of a UTC moment, as the entries carry it.
struct DosTime {
    zip_uint16_t time = 0;
    zip_uint16_t date = 0;
};

DosTime dos_time_utc(system_clock::time_point moment) {
    const std::time_t whole = system_clock::to_time_t(moment);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    return {static_cast<zip_uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2)),
            static_cast<zip_uint16_t>(((utc.tm_year - 80) << 9) | ((utc.tm_mon + 1) << 5) |
                                      utc.tm_mday)};
}

// The company logo files to pack, in listing order; links and other odd entries are left out.
std::vector<fs::path> company_logo_files(const AppPaths& paths) {
    std::vector<fs::path> files;
    const fs::path folder = logo_folder(paths, Logo::company);
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return files;
    for (const fs::directory_entry& entry : listing) {
        if (!entry.path().filename().string().starts_with(k_company_logo_prefix)) continue;
        if (auto file = regular_file_in_folder(folder, entry.path())) files.push_back(*file);
    }
    return files;
}

class ArchiveWriter {
  public:
    ArchiveWriter(const fs::path& path, DosTime modified)
        : m_zip(path, ZipFile::Mode::create), m_modified(modified) {}

    void add_file(std::string_view name, const fs::path& file) {
        add(name, zip_source_file(m_zip.handle(), file.c_str(), 0, 0));
    }
    // The bytes must stay alive until close().
    void add_bytes(std::string_view name, std::string_view bytes) {
        add(name, zip_source_buffer(m_zip.handle(), bytes.data(), bytes.size(), 0));
    }
    void close() { m_zip.close(); }

  private:
    void add(std::string_view name, zip_source_t* source) {
        if (!source) throw CommandError(m_zip.error_text());
        const zip_int64_t index =
            zip_file_add(m_zip.handle(), std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw CommandError(m_zip.error_text());
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(m_zip.handle(), at, ZIP_CM_DEFLATE, 6) != 0 ||
            zip_file_set_dostime(m_zip.handle(), at, m_modified.time, m_modified.date, 0) != 0) {
            throw CommandError(m_zip.error_text());
        }
    }

    ZipFile m_zip;
    DosTime m_modified;
};

// ---- import ------------------------------------------------------------------------------------

// A fresh folder for the logo files and pictures on their way in; removed with its content at the
// end.
class StagingFolder {
  public:
    explicit StagingFolder(const fs::path& parent) {
        std::string name = (parent / ".files-import-XXXXXX").string();
        if (!::mkdtemp(name.data())) throw CommandError(std::generic_category().message(errno));
        m_path = name;
    }
    ~StagingFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

// The file name a "logo/..." entry lands as: the text after its last "/" or "\", or nothing for
// a name that could leave the folder or is no file name.
std::optional<std::string> logo_file_name(std::string_view entry) {
    if (!entry.starts_with(k_logo_prefix) || entry.size() <= k_logo_prefix.size())
        return std::nullopt;
    return plain_file_name(entry);
}

struct LogoEntry {
    ZipEntry entry;
    std::string file_name;
};

std::vector<LogoEntry> logo_entries(const ZipFile& archive) {
    std::vector<LogoEntry> logos;
    for (zip_uint64_t i = 0; i < archive.entry_count(); ++i) {
        std::optional<ZipEntry> entry = archive.entry_at(i);
        if (!entry || entry->is_link) continue;
        std::optional<std::string> name = logo_file_name(entry->name);
        if (!name) continue;
        if (entry->size > k_max_picture_bytes) {
            throw CommandError(
                fmt::format("Invalid backup file: logo {} is larger than 10 MB", *name));
        }
        logos.push_back({std::move(*entry), std::move(*name)});
    }
    return logos;
}

json read_manifest(const ZipFile& archive) {
    const std::optional<ZipEntry> entry = archive.find(k_manifest_entry);
    if (!entry) throw CommandError("Invalid backup file: manifest not found");
    if (entry->size > k_max_manifest_bytes)
        throw CommandError("Invalid backup file: manifest too large");
    std::string text;
    archive.read(*entry, [&](std::string_view bytes) { text.append(bytes); });
    try {
        return parse_untrusted_json(text);
    } catch (const UntrustedJsonError& error) {
        throw CommandError(error.what());
    }
}

void require_free_space(const AppPaths& paths, std::uint64_t bytes) {
    std::error_code error;
    const fs::space_info space = fs::space(paths.data, error);
    if (!error && bytes > space.available)
        throw CommandError("Not enough free disk space to import the backup");
}

ZipEntry database_entry(const ZipFile& archive, const AppPaths& paths) {
    std::optional<ZipEntry> entry = archive.find(k_database_entry);
    if (!entry) throw CommandError("Invalid backup file: database not found");
    if (entry->is_link) throw CommandError("Invalid backup file: database is a link");
    require_free_space(paths, entry->size);
    return *entry;
}

// An entry extracted into the staging folder, and the file it becomes.
struct StagedFile {
    fs::path staged;
    fs::path target;
};

// Streams the entries into the staging folder under numbered names, so that a logo and a picture
// of the same name stay apart.
std::vector<StagedFile> stage_files(const ZipFile& zip, const StagingFolder& staging,
                                    const std::vector<IncomingFile>& files) {
    std::vector<StagedFile> staged;
    for (const IncomingFile& file : files) {
        staged.push_back({staging.path() / std::to_string(staged.size()), file.target});
        extract_entry(zip, file.entry, staged.back().staged);
    }
    return staged;
}

// Empties the logo folder of files (sub-folders stay) when logos arrive, and moves every staged
// file to its place. Renames in one file system do not fail for want of space, so this runs after
// the data is replaced.
void place_files(const AppPaths& paths, bool logos_arrive, const std::vector<StagedFile>& files) {
    std::error_code error;
    if (logos_arrive) {
        const fs::path folder = logo_folder(paths, Logo::company);
        make_private_folder(folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            std::error_code ignored;
            if (entry.is_regular_file(ignored) || entry.is_symlink(ignored))
                fs::remove(entry, ignored);
        }
    }
    for (const StagedFile& file : files) {
        make_private_folder(file.target.parent_path());
        fs::rename(file.staged, file.target, error);
        if (error) throw CommandError(error.message());
    }
}

}  // namespace

ExportedArchive export_backup_zip(db::DbPool& pool, const AppPaths& paths,
                                  const fs::path& archive) {
    std::error_code error;
    if (!fs::exists(paths.database, error)) throw CommandError("Database file not found");
    // The archive replaces the chosen file by renaming over it, which would cut the live
    // database (or a side file) away from its open connections.
    if (fs::equivalent(archive.parent_path(), paths.data, error))
        throw CommandError("A backup cannot be saved in the database's own folder");
    const system_clock::time_point started = system_clock::now();
    const std::string export_date = local_rfc3339(started);

    ScratchDatabase snapshot(paths.temp);
    {
        auto connection = pool.acquire();
        write_snapshot(connection->handle(), snapshot.path());
    }
    ordered_json files = ordered_json::array();
    ArchiveWriter writer(archive, dos_time_utc(started));
    writer.add_file(k_database_entry, snapshot.path());
    files.push_back({{"name", k_database_entry}, {"type", "database"}});
    for (const fs::path& logo : company_logo_files(paths)) {
        const std::string name = fmt::format("{}{}", k_logo_prefix, logo.filename().string());
        writer.add_file(name, logo);
        files.push_back({{"name", name}, {"type", "logo"}});
    }
    for (const DataFile& file : named_files(snapshot.path(), paths)) {
        writer.add_file(file.entry, file.file);
        files.push_back({{"name", file.entry}, {"type", file.type}});
    }
    // The platform and version keep the values of the archive format, so that archives move
    // between this program's releases on any system.
    const std::string manifest = write_json_indented(ordered_json{{"appName", "Tillora Manager"},
                                                                  {"exportDate", export_date},
                                                                  {"files", files},
                                                                  {"platform", "windows"},
                                                                  {"version", "2.0.0"}});
    writer.add_bytes(k_manifest_entry, manifest);
    writer.close();

    const std::uintmax_t size = fs::file_size(archive, error);
    return {archive, error ? 0 : static_cast<std::uint64_t>(size), export_date};
}

json import_backup_zip(db::DbPool& pool, const AppPaths& paths, const fs::path& archive) {
    std::error_code error;
    if (!fs::is_regular_file(archive, error)) throw CommandError("Backup file not found");
    const ZipFile zip(archive, ZipFile::Mode::read);
    json manifest = read_manifest(zip);
    const ZipEntry database = database_entry(zip, paths);
    const std::vector<LogoEntry> logos = logo_entries(zip);

    ScratchDatabase candidate(paths.data);
    extract_entry(zip, database, candidate.path());
    // An archive of an older release may carry the database's write-ahead log.
    if (std::optional<ZipEntry> log = zip.find("database.db-wal"); log && !log->is_link)
        extract_entry(zip, *log, candidate.path().string() + "-wal");
    check_and_upgrade(candidate.path(), pool);

    // A later logo entry of the same name replaces an earlier one.
    std::vector<IncomingFile> incoming;
    for (const LogoEntry& logo : logos)
        incoming.push_back({logo.entry, logo_folder(paths, Logo::company) / logo.file_name});
    for (IncomingFile& file : incoming_files(zip, candidate.path(), paths))
        incoming.push_back(std::move(file));
    std::uint64_t incoming_bytes = 0;
    std::vector<fs::path> arriving;
    for (const IncomingFile& file : incoming) {
        incoming_bytes += file.entry.size;
        arriving.push_back(file.target);
    }
    require_free_space(paths, incoming_bytes);
    const StagingFolder staging(paths.app_data);
    const std::vector<StagedFile> staged = stage_files(zip, staging, incoming);
    settle_stored_paths(candidate.path(), paths, arriving);

    make_safety_copy(pool, paths);
    replace_live_data(candidate.path(), pool);
    place_files(paths, !logos.empty(), staged);
    return manifest;
}

}  // namespace tillora
