/*
 * Builds the inputs of the backup tests and reads back what they leave on disk. Ordinary archives
 * go through libzip, while archives with false sizes are made by editing header bytes or by
 * writing the whole ZIP layout by hand, since a library would record the true sizes. The byte
 * helpers serve those two paths and copy integers in the machine's own order, which matches the
 * ZIP format on little-endian machines. Databases are filled through the application's commands or
 * by plain SQL on a file.
 */
#include "support/backup_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "services/backup/sqlite_snapshot.h"
#include "support/sqlite_inspect.h"

namespace tillora::testing {

namespace fs = std::filesystem;

void seed_shop(AppHarness& harness) {
    // A shop in use has finished the wizard (the upgrade steps mark one with products so).
    harness.ok("onboarding_complete");
    for (const char* name : {"Bread", "Cake", "Naan"}) {
        harness.ok("items_create",
                   {{"item", {{"name", name}, {"category", "General"}, {"selling_price", 2.5}}}});
    }
    harness.ok("customers_create", {{"customer", {{"name", "Amina"}, {"phone", "03001234567"}}}});
    harness.ok("cash_create", {{"entry",
                                {{"type", "IN"},
                                 {"amount", 125.5},
                                 {"date", "2025-01-05"},
                                 {"category", "Opening"},
                                 {"description", "float"}}}});
}

std::vector<std::string> dump_of_file(const fs::path& database) {
    auto pool = db::DbPool::connect(db::PoolOptions{.file = database});
    return full_dump(*pool);
}

std::string first_difference(const std::vector<std::string>& left,
                             const std::vector<std::string>& right) {
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::string a = i < left.size() ? left[i] : "(none)";
        const std::string b = i < right.size() ? right[i] : "(none)";
        if (a != b) return "line " + std::to_string(i) + ": " + a + " <> " + b;
    }
    return "";
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code a folder that cannot be opened yields an empty range instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes can be read back as
    // soon as this returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_zip(const fs::path& path, const std::vector<ZipMember>& members) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const ZipMember& member : members) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
        // members must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, member.bytes.data(), member.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, member.name.c_str(), source, 0);
        ASSERT_GE(index, 0) << member.name;
        if (member.is_link) {
            // Unix keeps the file mode in the upper 16 bits of the attributes: S_IFLNK | 0777 is
            // 0xA1FF, stored as 0xA1FF0000.
            zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    ASSERT_EQ(zip_close(zip), 0);
}

namespace {

std::uint32_t le32(const std::string& bytes, size_t at) {
    std::uint32_t value = 0;
    // memcpy is used because header fields can start at unaligned offsets. The caller keeps all
    // four bytes within the string.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
std::uint16_t le16(const std::string& bytes, size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}
void put32(std::string& bytes, size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}
template <class T>
void append(std::string& out, T value) {
    // The type alone decides how many bytes are written, so a 2-byte field needs a uint16_t: a
    // plain int would write four and shift all that follows.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::uint32_t crc32_of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The subtraction makes a mask from the lowest bit: 1 gives all ones and mixes in the
        // polynomial, 0 gives zero and leaves just the shift.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

// Only the header numbers change; the compressed data and its checksum stay, so the archive
// declares a size its content does not have. A name that is not found leaves the bytes as they
// were.
void patch_declared_size(const fs::path& path, const std::string& name, std::uint32_t size) {
    std::string bytes = read_bytes(path);
    // The end record closes the archive, so the search runs backwards. It holds the entry count at
    // offset 10 and the start of the central directory at offset 16.
    const size_t end = bytes.rfind(std::string("PK\5\6", 4));
    ASSERT_NE(end, std::string::npos);
    size_t at = le32(bytes, end + 16);
    for (int entry = 0; entry < le16(bytes, end + 10); ++entry) {
        const size_t name_length = le16(bytes, at + 28);
        const size_t rest = name_length + le16(bytes, at + 30) + le16(bytes, at + 32);
        // Compares the whole name, so a member whose name merely begins with the wanted one is not
        // patched.
        if (bytes.compare(at + 46, name_length, name) == 0) {
            put32(bytes, at + 24, size);
            // The central entry keeps the offset of its local header at 42, and that header has
            // the uncompressed size at 22.
            put32(bytes, le32(bytes, at + 42) + 22, size);
        }
        // An entry is 46 fixed bytes plus name, extra field and comment: "manifest.json" with
        // neither of the last two moves on by 46 + 13 = 59.
        at += 46 + rest;
    }
    write_bytes(path, bytes);
}

void write_zip_declaring(const fs::path& path, const std::string& name, std::uint64_t declared) {
    const std::string manifest = "{}";
    std::string out;
    std::string central;
    // One stored member with plain 32-bit sizes, then one Deflate member whose sizes live in a
    // ZIP64 extra field.
    auto member = [&](const std::string& member_name, std::uint16_t method, std::uint32_t crc,
                      const std::string& data, bool zip64) {
        // Taken before the local header is appended, because the central entry must point at that
        // header's first byte. The first member takes 30 + 13 + 2 = 45 bytes, so the second starts
        // at 45.
        const auto offset = static_cast<std::uint32_t>(out.size());
        std::string extra;
        if (zip64) {
            append<std::uint16_t>(extra, 0x0001);
            append<std::uint16_t>(extra, 16);
            // The format fixes this order: uncompressed size first, then compressed. Only the
            // first is false; the second is the real length of the data.
            append<std::uint64_t>(extra, declared);
            append<std::uint64_t>(extra, data.size());
        }
        // All ones in a 32-bit size field sends the reader to the ZIP64 extra field for the real
        // value.
        const std::uint32_t small = zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(data.size());
        append<std::uint32_t>(out, 0x04034b50);
        for (std::uint16_t field :
             {std::uint16_t{45}, std::uint16_t{0}, method, std::uint16_t{0}, std::uint16_t{0x21}})
            append(out, field);
        append(out, crc);
        append(out, small);
        append(out, small);
        append<std::uint16_t>(out, static_cast<std::uint16_t>(member_name.size()));
        append<std::uint16_t>(out, static_cast<std::uint16_t>(extra.size()));
        out += member_name + extra + data;

        append<std::uint32_t>(central, 0x02014b50);
        for (std::uint16_t field : {std::uint16_t{0x031e}, std::uint16_t{45}, std::uint16_t{0},
                                    method, std::uint16_t{0}, std::uint16_t{0x21}})
            append(central, field);
        append(central, crc);
        append(central, small);
        append(central, small);
        for (std::uint16_t field : {static_cast<std::uint16_t>(member_name.size()),
                                    static_cast<std::uint16_t>(extra.size()), std::uint16_t{0},
                                    std::uint16_t{0}, std::uint16_t{0}})
            append(central, field);
        append<std::uint32_t>(central, 0);
        append(central, offset);
        central += member_name + extra;
    };
    member("manifest.json", 0, crc32_of(manifest), manifest, false);
    // The explicit length keeps the zero byte, which would otherwise end the literal. The checksum
    // of empty content is 0.
    member(name, 8, 0, std::string("\3\0", 2), true);  // an empty final Deflate block
    const auto central_at = static_cast<std::uint32_t>(out.size());
    // The central directory must follow both members, so it is collected apart and its start is
    // noted just before it is added.
    out += central;
    append<std::uint32_t>(out, 0x06054b50);
    for (std::uint16_t field :
         {std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{2}})
        append(out, field);
    append<std::uint32_t>(out, static_cast<std::uint32_t>(central.size()));
    append(out, central_at);
    append<std::uint16_t>(out, 0);
    write_bytes(path, out);
}

void run_on_file(const fs::path& database, const std::vector<std::string>& statements) {
    // One connection serves all the statements, because settings such as the page size last only
    // as long as the connection that made them.
    SqliteFile file(database);
    for (const std::string& statement : statements) file.first_column(statement);
}

std::vector<std::string> oldest_release_statements() {
    // The stored values differ from the column defaults ('Old Oven' against 'My Business', 'EUR'
    // against 'PKR'), so data that was carried over can be told from data that was filled in.
    return {
        "CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK (id = 1), bakery_name TEXT "
        "DEFAULT 'My Business', currency TEXT DEFAULT 'PKR', auto_excel_generation INTEGER "
        "DEFAULT 1, low_stock_alert INTEGER DEFAULT 1, google_drive_connected INTEGER DEFAULT "
        "0, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT "
        "CURRENT_TIMESTAMP)",
        "INSERT INTO settings (id, bakery_name, currency) VALUES (1, 'Old Oven', 'EUR')",
        "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
        "category TEXT NOT NULL, cost_price REAL NOT NULL DEFAULT 0, selling_price REAL NOT "
        "NULL DEFAULT 0, unit_type TEXT NOT NULL DEFAULT 'piece', status TEXT NOT NULL "
        "DEFAULT 'active', low_stock_threshold INTEGER DEFAULT 10, created_at DATETIME "
        "DEFAULT CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
        "INSERT INTO items (name, category, cost_price, selling_price) VALUES ('Rye Loaf', "
        "'Bread', 1.5, 4)"};
}

std::vector<std::string> page_size_statements(int page_size) {
    // The order matters: SQLite cannot change the page size in WAL mode, and on an existing
    // database a new size takes effect only when VACUUM rebuilds the file.
    return {"PRAGMA journal_mode = DELETE", "PRAGMA page_size = " + std::to_string(page_size),
            "VACUUM"};
}

}  // namespace tillora::testing
