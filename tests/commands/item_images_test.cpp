/*
 * Tests the commands that save, replace, remove and read product pictures, with a new AppHarness
 * for each test or each table row. A picture goes in as a data URL through save(), which gives
 * back a stored path; file_of() turns that path into a file on disk, and get_image() reads it back
 * as a data URL. The tests write the answered path into items.image_path themselves, and do so
 * before the next save wherever that save is to find an old picture. Refusals are checked twice:
 * by the message, and by the files still in the folder.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "util/base64_encode.h"
#include "util/read_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::AppHarness;

constexpr const char* k_png_payload = "iVBORw0KGgo=";  // the eight bytes of a PNG signature

std::string data_url(std::string_view subtype, std::string_view payload) {
    return "data:image/" + std::string(subtype) + ";base64," + std::string(payload);
}

// The url is json and not text, so that a caller can pass null, which asks for the picture's
// removal.
json save(AppHarness& harness, std::int64_t item_id, const json& url) {
    return harness.ok("items_save_image", {{"itemId", item_id}, {"imageDataUrl", url}});
}

json get_image(AppHarness& harness, const std::string& path) {
    return harness.ok("items_get_image", {{"imagePath", path}});
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next line can read it.
void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The file a stored path names: relative ones lie in the application data folder.
fs::path file_of(AppHarness& harness, const std::string& stored) {
    // An absolute stored path replaces the left side of the / operator, so it comes back unchanged
    // and callers can pass either kind.
    return harness.paths().app_data / stored;
}

// Counts subfolders as well as files, and throws when the folder does not exist, so call it only
// after a picture has been saved.
size_t files_in(const fs::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST(ItemImages, RoundTrip) {
    struct Case {
        const char* subtype;
        const char* extension;
        const char* answered_subtype;
    };
    // The subtype is matched without regard to case. Both "JPEG" and "jpg" are stored as .jpg and
    // read back as jpeg, so the URL that comes out can differ from the one that went in.
    const Case cases[] = {
        {"png", ".png", "png"},    {"JPEG", ".jpg", "jpeg"}, {"jpg", ".jpg", "jpeg"},
        {"jpeg", ".jpg", "jpeg"},  {"gif", ".gif", "gif"},   {"svg+xml", ".svg+xml", "svg+xml"},
        {"WebP", ".webp", "webp"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        // Three products are added so that the last one has id 3, the number that the file name
        // must carry.
        for (const char* name : {"Tea", "Cake", "Bun"}) testing::add_item(harness, name);
        const json answer = save(harness, 3, data_url(c.subtype, k_png_payload));
        ASSERT_TRUE(answer["imagePath"].is_string()) << c.subtype;
        EXPECT_EQ(answer["success"], true);
        const fs::path path = answer["imagePath"].get<std::string>();
        EXPECT_EQ(path.parent_path(), "product_images") << c.subtype;
        // rfind with start position 0 can match only at the beginning, so this tests the prefix
        // "product_3_".
        EXPECT_EQ(path.filename().string().rfind("product_3_", 0), 0u) << path;
        EXPECT_EQ(path.extension(), c.extension) << path;
        EXPECT_EQ(read_whole_file(file_of(harness, path)), "\x89PNG\r\n\x1a\n") << c.subtype;
        EXPECT_EQ(get_image(harness, path.string()), data_url(c.answered_subtype, k_png_payload))
            << c.subtype;
    }
}

TEST(ItemImages, RefusesBadDataUrlsAndKeepsTheOldPicture) {
    // The first seven URLs fail on their shape, before any decoding; a line break counts even at
    // the end of the payload. The last four pass that check and fail in the decoder. In "QUJD QUJ"
    // the space is byte 32 at offset 4. Five symbols leave one over, whose 6 bits cannot fill a
    // byte. In "QR==" the R has the value 17, binary 010001, and its low four bits must be zero
    // because no byte uses them. "QUI" lacks its closing "=".
    const std::pair<std::string, const char*> cases[] = {
        {"data:image/png;base64,iVBO\nRw0KGgo=", "Invalid image format"},
        {"data:image/png;base64,iVBORw0KGgo=\n", "Invalid image format"},
        {"data:text/plain;base64,QUJD", "Invalid image format"},
        {"data:image/png,QUJD", "Invalid image format"},
        {"data:image/png;base64,", "Invalid image format"},
        {"data:image/;base64,QUJD", "Invalid image format"},
        {"DATA:image/png;base64,QUJD", "Invalid image format"},
        {data_url("png", "QUJD QUJ"), "Invalid symbol 32, offset 4."},
        {data_url("png", "QUJDQ"), "Invalid input length: 5"},
        {data_url("png", "QR=="), "Invalid last symbol 82, offset 1."},
        {data_url("png", "QUI"), "Invalid padding"},
    };
    for (const auto& [url, message] : cases) {
        AppHarness harness;
        const auto id = testing::add_item(harness, "Tea");
        const std::string old = save(harness, id, data_url("png", k_png_payload))["imagePath"];
        // Makes the saved file the product's current picture. No WHERE is needed, as this database
        // holds one product.
        testing::run_sql(harness, "UPDATE items SET image_path = ?1", {old});
        EXPECT_EQ(harness.error("items_save_image", {{"itemId", id}, {"imageDataUrl", url}}),
                  message)
            << url;
        EXPECT_TRUE(fs::exists(file_of(harness, old))) << url;
        // A count of one shows that the refused save left no second file beside the old one.
        EXPECT_EQ(files_in(harness.paths().product_images), 1u) << url;
    }
}

TEST(ItemImages, ANewPictureReplacesTheOldFile) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Tea");
    const std::string first = save(harness, id, data_url("png", k_png_payload))["imagePath"];
    testing::run_sql(harness, "UPDATE items SET image_path = ?1", {first});
    // Three megabytes of data URL, as a phone photo gives.
    const std::string photo(2'400'000, '\x7f');
    // 2,400,000 bytes divide evenly by 3, so the payload is 3,200,000 symbols without padding.
    const std::string second =
        save(harness, id, data_url("jpeg", encode_base64(photo)))["imagePath"];
    // The first file ends in .png and the second in .jpg, so the new one cannot simply have
    // overwritten the old; it must have been deleted.
    EXPECT_FALSE(fs::exists(file_of(harness, first)));
    EXPECT_EQ(read_whole_file(file_of(harness, second)), photo);
    testing::run_sql(harness, "UPDATE items SET image_path = ?1", {second});
    EXPECT_EQ(get_image(harness, second), data_url("jpeg", encode_base64(photo)));

    // Empty text and null both mean removal. In the second round the file is already gone, and the
    // answer must still be a success.
    for (const json& removal : {json(""), json(nullptr)}) {
        EXPECT_EQ(save(harness, id, removal), json({{"imagePath", nullptr}, {"success", true}}))
            << removal;
        EXPECT_FALSE(fs::exists(file_of(harness, second)));
    }
    // No stored path: nothing to remove.
    EXPECT_EQ(harness.ok("items_save_image", {{"itemId", id}}),
              json({{"imagePath", nullptr}, {"success", true}}));
}

TEST(ItemImages, AnUnknownProductIsRefusedAndNoFileIsWritten) {
    AppHarness harness;
    // The product is looked up for a removal as well as for a new picture, so all three values get
    // the same refusal.
    for (const json& url : {json(data_url("png", k_png_payload)), json(nullptr), json("")}) {
        EXPECT_EQ(harness.error("items_save_image", {{"itemId", 99}, {"imageDataUrl", url}}),
                  "Item not found")
            << url;
        // The folder may not have been created at all. That is tested first because is_empty
        // throws on a path that does not exist.
        EXPECT_TRUE(!fs::exists(harness.paths().product_images) ||
                    fs::is_empty(harness.paths().product_images))
            << url;
    }
}

// A stored path may name a file that is not this product's picture; only the product's own
// "product_{id}_{millis}.{ext}" file is removed, by a removal or by a new picture.
TEST(ItemImages, OnlyTheProductsOwnPictureIsRemoved) {
    AppHarness harness;
    const auto tea = testing::add_item(harness, "Tea");
    const auto cake = testing::add_item(harness, "Cake");
    const fs::path folder = harness.paths().product_images;
    const std::string cakes = save(harness, cake, data_url("png", k_png_payload))["imagePath"];
    fs::create_directories(folder);
    // Near misses of the product's own file name. With id 1 the second is "product_10_1.png",
    // which belongs to product 10 and would pass a check that forgot the underscore after the id.
    // The next two have no digits for the time and no extension after the dot.
    const std::string others[] = {
        cakes,
        (folder / fmt::format("product_{}0_1.png", tea)).string(),
        (folder / fmt::format("product_{}_x.png", tea)).string(),
        (folder / fmt::format("product_{}_1.", tea)).string(),
        (folder / "logo.png").string(),
    };
    for (const std::string& other : others) {
        if (other != cakes) write_file(file_of(harness, other), "other");
        // Each path is tried with a removal and then with a new picture, since both delete the old
        // file. The path is stored again before each try.
        for (const json& url : {json(nullptr), json(data_url("png", k_png_payload))}) {
            testing::run_sql(harness, "UPDATE items SET image_path = ?1 WHERE id = ?2",
                             {other, tea});
            const json saved = save(harness, tea, url);
            EXPECT_TRUE(fs::exists(file_of(harness, other))) << other << " " << url;
            // Only the new picture gives a path; its file is deleted so that pictures do not pile
            // up over the rounds.
            if (saved["imagePath"].is_string())
                fs::remove(file_of(harness, saved["imagePath"].get<std::string>()));
        }
    }
}

TEST(ItemImages, AnUnreadableFileAnswersTheSystemsMessage) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    AppHarness harness;
    const fs::path folder = harness.paths().product_images;
    fs::create_directories(folder);
    write_file(folder / "locked.png", "AB");
    // The file is there but cannot be opened, so an error is expected, unlike a file that does not
    // exist, which answers null.
    fs::permissions(folder / "locked.png", fs::perms::none);
    EXPECT_EQ(harness.error("items_get_image", {{"imagePath", (folder / "locked.png").string()}}),
              "Permission denied");
}

// A stored path that leads out of the product images folder is neither removed nor read.
TEST(ItemImages, PathsOutsideTheFolderAreLeftAlone) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Tea");
    const fs::path folder = harness.paths().product_images;
    fs::create_directories(folder / "sub");
    const fs::path outside = harness.paths().app_data / "secret.png";
    write_file(outside, "secret");
    write_file(folder / "sub" / "nested.png", "nested");
    fs::create_symlink(outside, folder / "link.png");

    // Each entry leads out in its own way: an absolute path, a ".." step, a link whose name is
    // inside but whose target is not, and a path relative to the data folder. A file in a
    // subfolder and the subfolder itself are left alone too, as pictures lie directly in the
    // folder.
    const std::string paths[] = {
        outside.string(),
        (folder / ".." / "secret.png").string(),
        (folder / "link.png").string(),
        (folder / "sub" / "nested.png").string(),
        (folder / "sub").string(),
        "secret.png",
    };
    for (const std::string& path : paths) {
        EXPECT_EQ(get_image(harness, path), nullptr) << path;
        testing::run_sql(harness, "UPDATE items SET image_path = ?1", {path});
        // A removal and then a replacement, the two operations that delete an old file, both run
        // with the foreign path stored.
        save(harness, id, nullptr);
        const std::string saved = save(harness, id, data_url("png", k_png_payload))["imagePath"];
        fs::remove(file_of(harness, saved));
    }
    EXPECT_EQ(read_whole_file(outside), "secret");
    // is_symlink looks at the link itself, where exists would follow it to its target.
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_TRUE(fs::exists(folder / "sub" / "nested.png"));
}

TEST(ItemImages, GetImageNamesTheSubtypeByExtension) {
    AppHarness harness;
    const fs::path folder = harness.paths().product_images;
    fs::create_directories(folder);
    // The text after the last dot counts, in lower case. A name such as ".png" has no extension
    // for std::filesystem, so its subtype is empty, as it is for "c".
    const std::pair<const char*, const char*> cases[] = {
        {"a.JPG", "jpeg"}, {"b.jpeg", "jpeg"},   {"c", ""},
        {".png", ""},      {"d.tar.PNG", "png"}, {"e.bmp", "bmp"},
    };
    for (const auto& [name, subtype] : cases) {
        write_file(folder / name, "AB");
        EXPECT_EQ(get_image(harness, (folder / name).string()), data_url(subtype, "QUI=")) << name;
    }
    fs::remove(folder / "a.JPG");
    // A missing file, an empty path and a missing imagePath argument all answer null, not an
    // error.
    EXPECT_EQ(get_image(harness, (folder / "a.JPG").string()), nullptr);
    EXPECT_EQ(get_image(harness, ""), nullptr);
    EXPECT_EQ(harness.ok("items_get_image", {{"itemId", 3}}), nullptr);
}

// A write that fails (here: the file-size limit) answers its error and keeps the old picture.
TEST(ItemImages, AFailedWriteKeepsTheOldPicture) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Tea");
    const std::string old = save(harness, id, data_url("png", k_png_payload))["imagePath"];
    testing::run_sql(harness, "UPDATE items SET image_path = ?1", {old});

    // By default this signal ends the process. When it is ignored, the write that passes the limit
    // fails with an error the command can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges. The
    // 100,000 bytes of the new picture are well beyond 4096.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const CommandResult result =
        harness.call("items_save_image",
                     {{"itemId", id},
                      {"imageDataUrl", data_url("png", encode_base64(std::string(100'000, 'x')))}});
    // The limit holds for every file the process writes, so it is lifted before anything else runs
    // or is checked.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.text.find("File too large"), std::string::npos) << result.text;
    EXPECT_TRUE(fs::exists(file_of(harness, old)));
    // One file left means that the part written before the failure was removed.
    EXPECT_EQ(files_in(harness.paths().product_images), 1u);
}

}  // namespace
}  // namespace tillora
