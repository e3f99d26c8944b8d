#pragma once
// Data and files for the backup tests: a shop with a little of everything, a database file opened
// outside any harness, and small ZIP archives built in the test, hostile ones included.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/app_harness.h"

namespace tillora::testing {

// A shop past its wizard with products, a customer and a cash entry, through the commands.
void seed_shop(AppHarness& harness);

// Every schema object and row of the database file, read through a pool of its own (as the next
// start of the program would read it).
std::vector<std::string> dump_of_file(const std::filesystem::path& database);

// "" when the two dumps are equal, else the first line where they part (short test output).
std::string first_difference(const std::vector<std::string>& left,
                             const std::vector<std::string>& right);

// The file names in the folder, sorted; none for a missing folder.
std::vector<std::string> names_in(const std::filesystem::path& folder);

void write_bytes(const std::filesystem::path& path, const std::string& bytes);
std::string read_bytes(const std::filesystem::path& path);

struct ZipMember {
    std::string name;
    std::string bytes;
    bool is_link = false;  // recorded with a Unix symbolic-link mode
};

// An archive with these members in order, Deflate-compressed.
void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members);

// Rewrites the uncompressed size that the local and central headers of `name` declare.
void patch_declared_size(const std::filesystem::path& path, const std::string& name,
                         std::uint32_t size);

// A hand-made ZIP64 archive: a small "manifest.json" and an empty Deflate entry `name` that
// declares `declared` bytes, more than any disk holds.
void write_zip_declaring(const std::filesystem::path& path, const std::string& name,
                         std::uint64_t declared);

// Runs the statements in order on the database file through a connection of its own, creating the
// file when missing: another program's database, a copy rebuilt with another page size.
void run_on_file(const std::filesystem::path& database, const std::vector<std::string>& statements);

// The statements that make a database of the oldest release's shape: the settings, with the
// business name under `bakery_name`, and a product, each table with the columns that no upgrade
// step adds; no orders, customers or any later table yet.
std::vector<std::string> oldest_release_statements();

// The statements that give a database in rollback-journal mode pages of `page_size` bytes.
std::vector<std::string> page_size_statements(int page_size);

}  // namespace tillora::testing
