/*
 * Exercises the commands that save, serve and remove the company logo and the receipt logo. A test
 * sends data URLs through the commands and checks places that have to agree: the path column of
 * the settings row, the files on disk, and the data URL the get command answers. The company logo
 * goes with logo_path and the folder logo, the receipt logo with receipt_logo_path and the folder
 * logos. Some tests write the path column by SQL instead, to start from a path that no save
 * produced. Table tests make a new AppHarness for each row, so rows do not share files.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/sqlite_inspect.h"
#include "util/base64_encode.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::AppHarness;
using testing::run_sql;
using testing::value_of;

// The subtype is lower case and the payload needs no padding, so a get after a save answers
// exactly this text and both sides can be compared with the one constant.
constexpr const char* k_png = "data:image/png;base64,QUJD";  // "ABC"

// Parent folders come first because ofstream does not create them. The stream is a temporary,
// closed at the end of its statement, so the bytes are written out before the next command looks
// at the file.
void write_file(const fs::path& path, const std::string& bytes = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The answer carries the stored kind: text reads as "t:logo/company_logo.png" and SQL NULL as
// "null". The column name is pasted into the query, so pass literals only; with no WHERE clause,
// the query counts on a single settings row.
std::string stored_path(AppHarness& harness, const char* column) {
    return value_of(harness.pool(), std::string("SELECT ") + column + " FROM settings");
}

TEST(SettingsLogos, NewDatabaseHasNoLogos) {
    AppHarness harness;
    EXPECT_TRUE(harness.ok("settings_get_logo").is_null());
    EXPECT_TRUE(harness.ok("settings_get_receipt_logo").is_null());
    EXPECT_EQ(harness.ok("settings_remove_receipt_logo"), json({{"success", true}}));
    // Called without any logoDataUrl argument, which is accepted just like an explicit null.
    EXPECT_EQ(harness.ok("settings_update_logo"), json({{"success", true}}));
}

// The error text tells which step refused the URL. A bad shape gives the command's own message,
// while a bad payload gives the decoder's message, the same for both logos.
TEST(SettingsLogos, RefusedDataUrlsChangeNothing) {
    struct Case {
        const char* command;
        const char* data_url;
        const char* error;
    };
    const char* company = "settings_update_logo";
    const char* receipt = "settings_save_receipt_logo";
    const char* format = "Invalid image format. Please use PNG, JPG, or GIF.";
    // A line feed at the end fails the shape check, but a space or carriage return inside the
    // payload gets as far as the decoder, which counts offsets from the payload's start: in "QU
    // JD" the space (32) sits at 2. "QUJ=" fails because J (character 74) stands for 9, binary
    // 001001, and the last two bits, unused before one "=", must be zero. The receipt logo also
    // refuses svg+xml, which the company logo accepts.
    const Case cases[] = {
        {company, "", format},
        {company, "data:image/png;base64,", format},
        {company, "data:image/png;base64,QUJD\n", format},
        {company, "data:image/png\n;base64,QUJD", format},
        {company, "DATA:image/png;base64,QUJD", format},
        {company, "data:image/p_g;base64,QUJD", format},
        {company, "data:image/png;BASE64,QUJD", format},
        {company, "data:image/png;base64,QU JD", "Invalid symbol 32, offset 2."},
        {company, "data:image/png;base64,QUJD\rQUJ", "Invalid symbol 13, offset 4."},
        {company, "data:image/png;base64,QUI", "Invalid padding"},
        {company, "data:image/png;base64,QUJDR", "Invalid input length: 5"},
        {company, "data:image/png;base64,QUJ=", "Invalid last symbol 74, offset 2."},
        {receipt, "data:image/svg+xml;base64,QUJD", "Invalid image data URL"},
        {receipt, "data:image/png;charset=utf-8;base64,QUJD", "Invalid image data URL"},
        {receipt, "data:image/png;base64,", "Invalid image data URL"},
        {receipt, "", "Invalid image data URL"},
        {receipt, "data:image/png;base64,QUI", "Invalid padding"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        // Both logos are saved first, so a refusal that cleared or replaced either of them would
        // show.
        harness.ok("settings_update_logo", {{"logoDataUrl", k_png}});
        harness.ok("settings_save_receipt_logo", {{"dataUrl", k_png}});
        // The whole answer is kept as text, so a change in any setting it carries is noticed, not
        // just in the two paths.
        const std::string before = harness.call("settings_get").text;
        // The string_view makes this a comparison of characters; two plain const char pointers
        // would be compared by address.
        const std::string key = std::string_view(c.command) == company ? "logoDataUrl" : "dataUrl";
        EXPECT_EQ(harness.error(c.command, {{key, c.data_url}}), c.error)
            << c.command << " " << c.data_url;
        EXPECT_EQ(harness.call("settings_get").text, before) << c.data_url;
        EXPECT_EQ(harness.ok("settings_get_logo"), k_png) << c.data_url;
        EXPECT_EQ(harness.ok("settings_get_receipt_logo"), k_png) << c.data_url;
    }
}

// The file name comes from the subtype in lower case, with jpeg shortened to jpg and svg+xml to
// svg. The "+x" row shows the difference between sent and served: "jpeg+x" is saved as
// company_logo.jpeg and comes back as image/jpeg.
TEST(SettingsLogos, CompanyLogoFileNames) {
    struct Case {
        const char* subtype;
        const char* file;
        const char* served;  // the subtype the get command answers
    };
    const Case cases[] = {
        {"PNG", "company_logo.png", "png"},      {"jpeg", "company_logo.jpg", "jpeg"},
        {"JPEG", "company_logo.jpg", "jpeg"},    {"svg+xml", "company_logo.svg", "svg+xml"},
        {"jpeg+x", "company_logo.jpeg", "jpeg"}, {"x-icon", "company_logo.x-icon", "x-icon"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const std::string url = std::string("data:image/") + c.subtype + ";base64,QUJD";
        EXPECT_EQ(harness.ok("settings_update_logo", {{"logoDataUrl", url}}),
                  json({{"success", true}}));
        const fs::path expected = harness.paths().app_data / "logo" / c.file;
        // The column holds the path relative to the application data folder, with a forward slash.
        EXPECT_EQ(stored_path(harness, "logo_path"), std::string("t:logo/") + c.file) << c.subtype;
        EXPECT_TRUE(fs::is_regular_file(expected)) << c.subtype;
        EXPECT_EQ(harness.ok("settings_get_logo"),
                  std::string("data:image/") + c.served + ";base64,QUJD");
    }
}

TEST(SettingsLogos, SavingACompanyLogoReplacesTheFormerOnes) {
    AppHarness harness;
    const fs::path folder = harness.paths().app_data / "logo";
    for (const char* name :
         {"company_logo.png", "company_logo_old.png", "Company_Logo.png", "other.png"}) {
        write_file(folder / name);
    }
    // The row has no logo path yet, so the old files can only be found by their names in the
    // folder, not through the column.
    harness.ok("settings_update_logo", {{"logoDataUrl", "data:image/jpeg;base64,QUJD"}});
    EXPECT_FALSE(fs::exists(folder / "company_logo.png"));
    EXPECT_FALSE(fs::exists(folder / "company_logo_old.png"));
    EXPECT_TRUE(fs::exists(folder / "Company_Logo.png"));
    EXPECT_TRUE(fs::exists(folder / "other.png"));
    // Saving the same name again keeps the file just written.
    harness.ok("settings_update_logo", {{"logoDataUrl", "data:image/jpeg;base64,REVG"}});
    EXPECT_EQ(harness.ok("settings_get_logo"), "data:image/jpeg;base64,REVG");
    // An explicit null removes the logo: both the file and the column value go.
    harness.ok("settings_update_logo", {{"logoDataUrl", nullptr}});
    EXPECT_FALSE(fs::exists(folder / "company_logo.jpg"));
    EXPECT_EQ(stored_path(harness, "logo_path"), "null");
    EXPECT_TRUE(harness.ok("settings_get_logo").is_null());
}

TEST(SettingsLogos, ReceiptLogoSavesANewFileAndRemovesTheFormer) {
    AppHarness harness;
    const json first =
        harness.ok("settings_save_receipt_logo", {{"dataUrl", "data:image/jpeg;base64,QUJD"}});
    // The answered path is the stored one, relative to the application data folder.
    const fs::path first_file = harness.paths().app_data / first["path"].get<std::string>();
    EXPECT_EQ(fs::path(first["path"].get<std::string>()).parent_path(), "logos");
    EXPECT_EQ(first_file.extension(), ".jpg");
    EXPECT_EQ(first["success"], true);
    // The receipt logo keeps the subtype's case in its extension, here .PNG, where the company
    // logo turns it to lower case. The get command still answers image/png.
    const json second =
        harness.ok("settings_save_receipt_logo", {{"dataUrl", "data:image/PNG;base64,REVG"}});
    const fs::path second_file = harness.paths().app_data / second["path"].get<std::string>();
    EXPECT_EQ(second_file.extension(), ".PNG");
    EXPECT_TRUE(fs::exists(second_file));
    if (second_file != first_file) {
        EXPECT_FALSE(fs::exists(first_file));
    }
    EXPECT_EQ(stored_path(harness, "receipt_logo_path"), "t:" + second["path"].get<std::string>());
    EXPECT_EQ(harness.ok("settings_get_receipt_logo"), "data:image/png;base64,REVG");
    // Saves in one millisecond give one name; the file just written stays.
    for (int i = 0; i < 5; ++i) harness.ok("settings_save_receipt_logo", {{"dataUrl", k_png}});
    EXPECT_EQ(harness.ok("settings_get_receipt_logo"), k_png);
    EXPECT_EQ(harness.ok("settings_remove_receipt_logo"), json({{"success", true}}));
    // Seven saves have run by now, so an empty folder shows that none of them left a file behind.
    // The folder itself has to remain, because is_empty throws on a missing path.
    EXPECT_TRUE(fs::is_empty(harness.paths().app_data / "logos"));
    EXPECT_EQ(stored_path(harness, "receipt_logo_path"), "null");
}

// The subtype is taken from the file name alone; the bytes are "ABC" in every row. A name without
// an extension is served as png, and that includes ".hidden", because std::filesystem treats a
// leading dot as part of the stem.
TEST(SettingsLogos, ServedSubtypeFollowsTheExtension) {
    struct Case {
        const char* file;
        const char* subtype;
    };
    const Case cases[] = {{"receipt_logo_1", "png"},
                          {"receipt_logo_1.webp", "webp"},
                          {"receipt_logo_1.SVG", "svg+xml"},
                          {"receipt_logo_1.bmp", "bmp"},
                          {".hidden", "png"},
                          {"a.JPG", "jpeg"}};
    for (const Case& c : cases) {
        AppHarness harness;
        const fs::path file = harness.paths().app_data / "logos" / c.file;
        write_file(file, "ABC");
        // The path is stored with the data folder in front, unlike the relative one a save stores;
        // the get command serves both forms.
        run_sql(harness, "UPDATE settings SET receipt_logo_path = ?1", {file.string()});
        EXPECT_EQ(harness.ok("settings_get_receipt_logo"),
                  std::string("data:image/") + c.subtype + ";base64,QUJD")
            << c.file;
    }
}

// A stored path that is not a regular file directly in its folder counts as no logo: nothing
// outside is read or removed, and the commands still succeed.
TEST(SettingsLogos, HostilePathsAreLeftAlone) {
    struct Case {
        const char* label;
        const char* column;
        const char* folder;
    };
    const Case cases[] = {{"company", "logo_path", "logo"},
                          {"receipt", "receipt_logo_path", "logos"}};
    for (const Case& c : cases) {
        AppHarness harness;
        const fs::path data = harness.paths().app_data;
        // This file really exists, one level above the logo folder, so a null answer means the
        // path was refused and not that nothing was found.
        const fs::path outside = data / "secret.png";
        write_file(outside, "secret");
        fs::create_directories(data / c.folder / "sub");
        write_file(data / c.folder / "sub" / "nested.png");
        fs::create_symlink(outside, data / c.folder / "link.png");
        // The last two entries are relative and cover both possible bases: "secret.png" reaches
        // the outside file from the data folder, "../secret.png" reaches it from the logo folder.
        const std::string paths[] = {outside.string(),
                                     (data / c.folder / ".." / "secret.png").string(),
                                     (data / c.folder / "link.png").string(),
                                     (data / c.folder / "sub").string(),
                                     (data / c.folder / "sub" / "nested.png").string(),
                                     "secret.png",
                                     "../secret.png"};
        for (const std::string& path : paths) {
            // The column has to be set again for each path, since the removal below leaves it
            // null.
            run_sql(harness, std::string("UPDATE settings SET ") + c.column + " = ?1", {path});
            const char* get = std::string_view(c.label) == "company" ? "settings_get_logo"
                                                                     : "settings_get_receipt_logo";
            EXPECT_TRUE(harness.ok(get).is_null()) << c.label << " " << path;
            if (std::string_view(c.label) == "company") {
                harness.ok("settings_update_logo", {{"logoDataUrl", nullptr}});
            } else {
                harness.ok("settings_remove_receipt_logo");
            }
            EXPECT_EQ(stored_path(harness, c.column), "null") << path;
            EXPECT_TRUE(fs::exists(outside)) << c.label << " " << path;
            // is_symlink looks at the link itself, whereas exists would follow it and report on
            // the target.
            EXPECT_TRUE(fs::is_symlink(data / c.folder / "link.png")) << path;
            EXPECT_TRUE(fs::exists(data / c.folder / "sub" / "nested.png")) << path;
        }
        // A receipt save also removes the former logo. Here the former one is the outside file,
        // which must survive being replaced.
        run_sql(harness, std::string("UPDATE settings SET ") + c.column + " = ?1",
                {outside.string()});
        if (std::string_view(c.label) == "receipt")
            harness.ok("settings_save_receipt_logo", {{"dataUrl", k_png}});
        EXPECT_TRUE(fs::exists(outside)) << c.label;
    }
}

// Four pages saving five logos each at once: the saves take turns, so the one stored last has the
// only file left in the folder, and no other save's file stays behind.
TEST(SettingsLogos, SavesAtOnceLeaveOnlyTheStoredFile) {
    struct Case {
        const char* command;
        const char* key;
        const char* column;
        const char* folder;
        const char* get;
    };
    const Case cases[] = {
        {"settings_save_receipt_logo", "dataUrl", "receipt_logo_path", "logos",
         "settings_get_receipt_logo"},
        {"settings_update_logo", "logoDataUrl", "logo_path", "logo", "settings_get_logo"},
    };
    // Three subtypes give three extensions, so a file left over from another save would stand
    // beside the stored one instead of being overwritten by it.
    const char* urls[] = {"data:image/png;base64,QUJD", "data:image/jpeg;base64,REVG",
                          "data:image/gif;base64,R0hJ"};
    for (const Case& c : cases) {
        AppHarness harness;
        std::vector<std::thread> pages;
        std::atomic<int> failures = 0;
        for (int page = 0; page < 4; ++page) {
            // The page number is captured by value because the loop changes it while threads
            // start. The rest is captured by reference, which holds because all threads are joined
            // before those objects go out of scope.
            pages.emplace_back([&, page] {
                for (int save = 0; save < 5; ++save) {
                    // Pages start at different images: page 1 sends 1, 2, 0, 1, 2. The threads
                    // only count failures, and the count is checked after the joins.
                    if (!harness.call(c.command, {{c.key, urls[(page + save) % 3]}}).ok) ++failures;
                }
            });
        }
        for (std::thread& page : pages) page.join();
        EXPECT_EQ(failures, 0) << c.command;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(harness.paths().app_data / c.folder))
            files.push_back(entry.path());
        // This must stop the test on failure, as files[0] is read next.
        ASSERT_EQ(files.size(), 1u) << c.command;
        EXPECT_EQ(stored_path(harness, c.column),
                  fmt::format("t:{}/{}", c.folder, files[0].filename().string()))
            << c.command;
        EXPECT_TRUE(harness.ok(c.get).is_string()) << c.command;
    }
}

// A stored path relative to the application data folder names the file there, for showing,
// replacing and removing alike.
TEST(SettingsLogos, RelativeReceiptLogoPathsLieUnderTheDataFolder) {
    struct Case {
        const char* stored;
        bool shown;
    };
    // The path is judged after its dots are resolved: "logos/../logos/mark.svg" ends up in logos
    // and is shown, while "logos/../mark.svg" ends up in the data folder itself and is not.
    const Case cases[] = {{"logos/mark.svg", true},
                          {"./logos/mark.svg", true},
                          {"logos/../logos/mark.svg", true},
                          {"mark.svg", false},
                          {"logos/../mark.svg", false}};
    for (const Case& c : cases) {
        AppHarness harness;
        const fs::path data = harness.paths().app_data;
        write_file(data / "logos" / "mark.svg", "ABC");
        write_file(data / "mark.svg", "ABC");
        run_sql(harness, "UPDATE settings SET receipt_logo_path = ?1", {c.stored});
        const json served = harness.ok("settings_get_receipt_logo");
        if (c.shown) {
            EXPECT_EQ(served, "data:image/svg+xml;base64,QUJD") << c.stored;
        } else {
            EXPECT_TRUE(served.is_null()) << c.stored;
        }
        harness.ok("settings_save_receipt_logo", {{"dataUrl", k_png}});
        // The save removes the former file only if it counted as a logo. With "mark.svg" stored,
        // the file of the same name in logos is not the one meant, so it stays.
        EXPECT_EQ(fs::exists(data / "logos" / "mark.svg"), !c.shown) << c.stored;
        EXPECT_TRUE(fs::exists(data / "mark.svg")) << c.stored;
    }
    AppHarness harness;
    write_file(harness.paths().app_data / "logos" / "mark.svg", "ABC");
    run_sql(harness, "UPDATE settings SET receipt_logo_path = 'logos/mark.svg'");
    harness.ok("settings_remove_receipt_logo");
    EXPECT_TRUE(fs::is_empty(harness.paths().app_data / "logos"));
}

TEST(SettingsLogos, ThreeMegabyteLogoWorks) {
    AppHarness harness;
    // The size is 2,359,296 bytes, a multiple of 3, so base64 makes exactly 3,145,728 characters
    // without padding; the 22-character prefix takes the URL just over three megabytes.
    const std::string bytes(3 * 1024 * 1024 / 4 * 3, '\x7f');
    const std::string url = "data:image/png;base64," + encode_base64(bytes);
    ASSERT_GE(url.size(), 3u * 1024 * 1024);
    harness.ok("settings_update_logo", {{"logoDataUrl", url}});
    harness.ok("settings_save_receipt_logo", {{"dataUrl", url}});
    EXPECT_EQ(harness.ok("settings_get_logo"), url);
    EXPECT_EQ(harness.ok("settings_get_receipt_logo"), url);
}

}  // namespace
}  // namespace tillora
