/*
 * Checks that both readers throw CommandError for a folder and for a missing file, read_file_bytes
 * with the system's message alone and read_whole_file with a prefix before it.
 */
#include "util/read_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora {
namespace {

std::string failure_of(std::string (*read)(const std::filesystem::path&),
                       const std::filesystem::path& path) {
    try {
        read(path);
        // Empty means nothing was thrown, which equals no expected message, so a read that wrongly
        // succeeds fails the test.
        return "";
    } catch (const CommandError& error) {
        return error.what();
    }
}

TEST(ReadFile, FailuresAreTheSystemsMessageAloneOrWorded) {
    testing::TempDir dir;
    // The temporary stream closes at the end of this statement, before the read below.
    std::ofstream(dir.path() / "a.bin", std::ios::binary) << std::string("A\0B", 3);
    EXPECT_EQ(read_file_bytes(dir.path() / "a.bin"), std::string("A\0B", 3));
    struct Case {
        std::filesystem::path path;
        const char* bare;
    };
    const Case cases[] = {
        {dir.path(), "Is a directory"},
        {dir.path() / "missing.bin", "No such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure_of(read_file_bytes, c.path), c.bare) << c.path;
        EXPECT_EQ(failure_of(read_whole_file, c.path),
                  std::string("Failed to read file: ") + c.bare)
            << c.path;
    }
}

}  // namespace
}  // namespace tillora
