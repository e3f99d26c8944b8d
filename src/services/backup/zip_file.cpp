/*
 * Opens ZIP archives through libzip, describes their entries and streams an entry's bytes to a
 * sink. A lookup by name or index yields a ZipEntry, whose index and declared size then steer
 * read; extract_entry is a read whose sink is a file. The archive handle stays set until a
 * successful close, and that tells the destructor whether there is anything to discard.
 */
#include "services/backup/zip_file.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

#include "util/command_error.h"
#include "util/private_files.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The size of read's stack buffer, and so the most a sink gets at once.
constexpr size_t k_block = 64 * 1024;

// A failed zip_open leaves no archive to ask, so the text is made from the bare code. It is copied
// into a string before zip_error_fini frees it.
std::string open_error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The system's text of the file failure that just happened.
std::string system_text() { return std::generic_category().message(errno); }

struct ZipEntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ZipFile::ZipFile(const fs::path& path, Mode mode) {
    int code = 0;
    const int flags = mode == Mode::read ? ZIP_RDONLY : ZIP_CREATE | ZIP_TRUNCATE;
    m_zip = zip_open(path.c_str(), flags, &code);
    if (!m_zip) throw CommandError(open_error_text(code));
}

ZipFile::~ZipFile() {
    if (m_zip) zip_discard(m_zip);
}

std::string ZipFile::error_text() const { return zip_strerror(m_zip); }

zip_uint64_t ZipFile::entry_count() const {
    return static_cast<zip_uint64_t>(zip_get_num_entries(m_zip, 0));
}

std::optional<ZipEntry> ZipFile::entry_at(zip_uint64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, index, 0, &stat) != 0) return std::nullopt;
    // libzip flags which fields it filled in; without a name and a size the entry cannot be
    // described or bounded.
    if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
    ZipEntry entry{index, stat.name, stat.size, false};
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_zip, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 shifts down to octal
        // 120777, whose type bits 120000 mark a symbolic link.
        entry.is_link = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    }
    return entry;
}

std::optional<ZipEntry> ZipFile::find(std::string_view name) const {
    // The C call needs a terminated string, which a string_view does not promise.
    const zip_int64_t index = zip_name_locate(m_zip, std::string(name).c_str(), 0);
    if (index < 0) return std::nullopt;
    return entry_at(static_cast<zip_uint64_t>(index));
}

void ZipFile::read(const ZipEntry& entry, const std::function<void(std::string_view)>& sink) const {
    std::unique_ptr<zip_file_t, ZipEntryCloser> file(zip_fopen_index(m_zip, entry.index, 0));
    if (!file) throw CommandError(error_text());
    const auto damaged = [&] {
        return CommandError(fmt::format("Invalid backup file: damaged entry {}", entry.name));
    };
    std::array<char, k_block> block;
    // Counts down the declared size: 100000 bytes read in full blocks go to 34464, then 0. An
    // empty entry skips the loop and gets only the final check.
    std::uint64_t left = entry.size;
    while (left > 0) {
        const zip_int64_t got =
            zip_fread(file.get(), block.data(), std::min<std::uint64_t>(left, k_block));
        if (got < 0) throw CommandError(zip_file_strerror(file.get()));
        // The data ended while declared bytes were still owing.
        if (got == 0) throw damaged();
        sink(std::string_view(block.data(), static_cast<size_t>(got)));
        left -= static_cast<std::uint64_t>(got);
    }
    // One more read reaches the end, where libzip checks the CRC-32; data beyond the declared
    // size is refused unread.
    const zip_int64_t beyond = zip_fread(file.get(), block.data(), 1);
    if (beyond < 0) throw CommandError(zip_file_strerror(file.get()));
    if (beyond > 0) throw damaged();
}

void ZipFile::close() {
    // A failed zip_close keeps the archive open, so the handle is still good for the error text
    // and for the destructor's discard. After a success it is freed and must be cleared.
    if (zip_close(m_zip) != 0) throw CommandError(error_text());
    m_zip = nullptr;
}

void extract_entry(const ZipFile& archive, const ZipEntry& entry, const fs::path& target) {
    create_private_file(target);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw CommandError(system_text());
    archive.read(entry, [&](std::string_view bytes) {
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            throw CommandError(system_text());
    });
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    out.close();
    if (!out) throw CommandError(system_text());
}

}  // namespace tillora
