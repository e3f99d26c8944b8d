/*
 * Covers both directions of stored file paths: stored_path_text turns a file into text, and
 * stored_file_in_folder turns text back into a file only if it lies in the given folder.
 * plain_file_name is tested apart from them, on text alone, and reduces a path to its last name or
 * to nothing.
 */
#include "util/stored_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The name an archive entry or a stored path lands as in its folder: never one that leaves it.
TEST(StoredPath, APlainFileNameIsTheLastNameUnlessItCouldLeaveTheFolder) {
    using namespace std::string_literals;
    struct Case {
        std::string path;
        const char* name;  // nullptr for none
    };
    // Both slashes separate names, and only the last name is judged: "a/../b" gives "b", and the
    // colon in "C:\\Users" does no harm, while "c:x.png" is refused for its own colon.
    const Case cases[] = {
        {"x.png", "x.png"},
        {"logo/x.png", "x.png"},
        {"/etc/x", "x"},
        {"a/./b", "b"},
        {"a/../b", "b"},
        {"a\\b", "b"},
        {"C:\\Users\\shop\\product_images\\p.png", "p.png"},
        {"..a", "..a"},
        {"a..b", "a..b"},
        {"a/b..", "b.."},
        {"...", "..."},
        {".hidden", ".hidden"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"a/..", nullptr},
        {"a/../..", nullptr},
        {"logo/..", nullptr},
        {"a/.", nullptr},
        {"a/", nullptr},
        {"/", nullptr},
        {"a\\..", nullptr},
        {"a\\", nullptr},
        {"c:x.png", nullptr},
        {"logo/C:", nullptr},
        // The system reads a name only up to a NUL, so "..\0" would be "..".
        {"..\0"s, nullptr},
        {"logo/..\0.png"s, nullptr},
        {"a\0b"s, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> name = plain_file_name(c.path);
        if (c.name) {
            EXPECT_EQ(name, std::optional<std::string>(c.name)) << c.path;
        } else {
            EXPECT_EQ(name, std::nullopt) << c.path;
        }
    }
}

TEST(StoredPath, AStoredPathIsTakenFromTheDataFolderAndFollowedOnlyInsideItsFolder) {
    testing::TempDir dir;
    // Symbolic links in the temporary path are resolved first, so that the expected paths below
    // compare equal to resolved ones.
    const fs::path data = fs::canonical(dir.path());
    const fs::path folder = data / "product_images";
    fs::create_directories(folder);
    std::ofstream(folder / "x.png") << "picture";
    // This file exists, so the rows naming it are refused for where it lies and not because it is
    // missing.
    std::ofstream(data / "outside.png") << "picture";
    // The text starts with the folder's own name, because it is relative to the folder's parent.
    EXPECT_EQ(stored_path_text(folder, folder / "x.png"), "product_images/x.png");
    struct Case {
        std::string stored;
        bool found;  // names folder/x.png
    };
    // Relative texts start at that parent too, so a bare "x.png" means data/x.png, which does not
    // exist. The folder itself does not count as a file in it.
    const Case cases[] = {
        {"product_images/x.png", true},
        {(folder / "x.png").string(), true},
        {"product_images/./x.png", true},
        {"x.png", false},
        {"product_images/../outside.png", false},
        {"outside.png", false},
        {(data / "outside.png").string(), false},
        {"product_images/missing.png", false},
        {"product_images", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::optional<fs::path> file = stored_file_in_folder(folder, c.stored);
        EXPECT_EQ(file, c.found ? std::optional<fs::path>(folder / "x.png") : std::nullopt)
            << c.stored;
    }
}

}  // namespace
}  // namespace tillora
