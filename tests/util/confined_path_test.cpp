#include "util/confined_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// home/folder holds x.png, sub/y.png, a link to x.png, a link to a file outside, a link to a
// folder outside and a sub-folder; home/folder2 (a name the folder's begins) holds z.png.
class ConfinedPath : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(folder / "sub");
        fs::create_directories(home / "folder2");
        fs::create_directories(home / "away");
        for (const fs::path& file :
             {folder / "x.png", folder / "sub" / "y.png", home / "folder2" / "z.png",
              home / "outside.png", home / "away" / "inner.png"})
            std::ofstream(file) << "picture";
        fs::create_symlink(folder / "x.png", folder / "alias.png");
        fs::create_symlink(home / "outside.png", folder / "link.png");
        fs::create_symlink(home / "away", folder / "away");
    }

    testing::TempDir dir;
    const fs::path home = fs::canonical(dir.path());
    const fs::path folder = home / "folder";
};

TEST_F(ConfinedPath, OnlyARegularFileInsideTheFolderIsFollowed) {
    struct Case {
        fs::path candidate;
        const char* in_folder;     // the canonical file it names, relative to home; "" for none
        const char* under_folder;  // the same for a file anywhere below the folder
    };
    const Case cases[] = {
        {folder / "x.png", "folder/x.png", "folder/x.png"},
        {folder / "." / "x.png", "folder/x.png", "folder/x.png"},
        {folder / "sub" / ".." / "x.png", "folder/x.png", "folder/x.png"},
        {folder / "alias.png", "folder/x.png", "folder/x.png"},
        {folder / "sub" / "y.png", "", "folder/sub/y.png"},
        {folder / ".." / "outside.png", "", ""},
        {folder / "sub" / ".." / ".." / "outside.png", "", ""},
        {folder / "link.png", "", ""},
        {folder / "away" / "inner.png", "", ""},
        {home / "folder2" / "z.png", "", ""},
        {folder / "missing.png", "", ""},
        {folder / "sub", "", ""},
        {folder, "", ""},
        {folder / "x.png" / "", "", ""},
        {"/etc/passwd", "", ""},
        {"", "", ""},
    };
    const auto named = [&](const std::optional<fs::path>& file) {
        return file ? file->lexically_relative(home).string() : std::string();
    };
    for (const Case& c : cases) {
        EXPECT_EQ(named(regular_file_in_folder(folder, c.candidate)), c.in_folder) << c.candidate;
        EXPECT_EQ(named(regular_file_under_folder(folder, c.candidate)), c.under_folder)
            << c.candidate;
    }
    // A folder that does not exist holds nothing.
    EXPECT_EQ(regular_file_in_folder(home / "none", folder / "x.png"), std::nullopt);
    EXPECT_EQ(regular_file_under_folder(home / "none", folder / "x.png"), std::nullopt);
}

}  // namespace
}  // namespace tillora
