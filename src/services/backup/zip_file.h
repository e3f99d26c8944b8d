#pragma once
// A ZIP archive open for reading or writing, through libzip, and the bounded reading of its
// entries. Entries are streamed in small blocks and never read past the size they declare, so a
// hostile archive can neither fill memory nor write more than it announced.

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tillora {

// What the central directory says of one entry.
struct ZipEntry {
    zip_uint64_t index = 0;
    std::string name;
    std::uint64_t size = 0;  // uncompressed, as declared
    bool is_link = false;    // a symbolic link as a Unix archiver records one
};

class ZipFile {
  public:
    enum class Mode { read, create };

    // Read: an existing archive. Create: a new archive at the path, which replaces any file there
    // only when close() succeeds (libzip writes a temporary file beside it and renames it).
    // Throws CommandError with libzip's text.
    ZipFile(const std::filesystem::path& path, Mode mode);
    // Discards the archive unless closed, leaving any earlier file at the path as it was.
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    zip_t* handle() const { return m_zip; }

    // The entry of exactly this name, or nothing.
    std::optional<ZipEntry> find(std::string_view name) const;
    std::optional<ZipEntry> entry_at(zip_uint64_t index) const;
    zip_uint64_t entry_count() const;

    // Hands the entry's bytes to `sink` block by block, checking its CRC-32 and that it holds
    // exactly its declared size. Throws CommandError with libzip's text, or with "Invalid backup
    // file: damaged entry {name}" when the data outgrows or falls short of its size.
    void read(const ZipEntry& entry, const std::function<void(std::string_view)>& sink) const;

    // Writes the archive out (create mode). Throws CommandError with libzip's text.
    void close();

    // libzip's text of the archive's last failure.
    std::string error_text() const;

  private:
    zip_t* m_zip = nullptr;
};

// Streams the entry into a file at `target`, made 0600 first: the files of an archive become the
// shop's own pictures and logos, which only its user may read. Throws CommandError.
void extract_entry(const ZipFile& archive, const ZipEntry& entry,
                   const std::filesystem::path& target);

}  // namespace tillora
