/*
 * Checks the small commands that tell a page about folders, version and release kind, take its
 * language and save its text to a file, along with the parser of the desktop's folder list.
 * Commands are sent through the dispatcher of a complete app on a temporary data folder. Where a
 * test has to see what reached the desktop, it builds the app on a recording platform object, sets
 * that object's answer, sends the command and then reads what was recorded. Tests that depend on
 * the environment change it before the app is built, and the change is undone when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/setup.h"
#include "commands/platform.h"
#include "support/app_harness.h"
#include "support/dispatch_wait.h"
#include "support/temp_dir.h"
#include "util/untrusted_json.h"
#include "util/xdg_folders.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// Points one environment variable elsewhere for the life of the object.
class ScopedEnv {
  public:
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned. The name is kept as a bare pointer, so it must outlive the object; a string
    // literal does.
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was unset is removed again rather than left empty, since programs may treat
    // the two differently.
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(AppCommands, MapsThePathNamesToTheXdgFolders) {
    testing::TempDir dir;
    ScopedEnv home("HOME", (dir.path() / "home").string());
    ScopedEnv cache("XDG_CACHE_HOME", (dir.path() / "cache").string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    fs::create_directories(dir.path() / "config");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the harness exists. The entries cover a folder below $HOME, an absolute path, and
    // "$HOME/", which has to come out as the home folder without its trailing slash.
    std::ofstream(dir.path() / "config/user-dirs.dirs")
        << "# written by "
           "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/"
           "docs\"\n"
           "XDG_DOWNLOAD_DIR=\"$HOME/\"\n";
    testing::AppHarness harness;
    const std::string local = (dir.path() / "cache/com.tillora.manager").string();
    struct Case {
        const char* name;
        std::string path;
    };
    // Several names share a folder: userData and appConfig answer the data folder, appCache and
    // appLocalData the folder below XDG_CACHE_HOME, and appLog its "logs" subfolder.
    const Case cases[] = {
        {"home", (dir.path() / "home").string()},
        {"appData", harness.paths().app_data.string()},
        {"userData", harness.paths().app_data.string()},
        {"appConfig", harness.paths().app_data.string()},
        {"appCache", local},
        {"appLocalData", local},
        {"appLog", local + "/logs"},
        {"desktop", (dir.path() / "home/Desktop").string()},
        {"documents", "/srv/docs"},
        {"downloads", (dir.path() / "home").string()},
        {"temp", fs::temp_directory_path().string()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(harness.ok("app_get_path", {{"name", c.name}}), c.path) << c.name;
    // Asking for a path only computes it; the folder must not be created as a side effect.
    EXPECT_FALSE(fs::exists(local));
}

TEST(AppCommands, AppIsDevAnswersFalseWhateverTheArguments) {
    testing::AppHarness harness;
    // Null and plain text are not even argument objects, yet they are accepted, because this
    // command needs nothing from its arguments.
    for (const json& args : {json::object(), json{{"x", 1}}, json(nullptr), json("text")}) {
        const CommandResult result = harness.call("app_is_dev", args);
        EXPECT_TRUE(result.ok) << args;
        EXPECT_EQ(result.text, "false") << args;
    }
}

TEST(AppCommands, RefusesNamesOutsideTheList) {
    testing::AppHarness harness;
    // Names match exactly: a different case or a trailing space is refused, and so are "logs" and
    // "cache", although appLog and appCache are known. The message repeats the name as sent, so
    // the empty name leaves it ending after the colon and space.
    for (const char* name : {"", "AppData", "appdata", "home ", "logs", "cache"}) {
        EXPECT_EQ(harness.error("app_get_path", {{"name", name}}),
                  std::string("Unknown path name: ") + name)
            << name;
    }
}

TEST(AppCommands, AnswersUnknownPathForAFolderTheSystemDoesNotName) {
    testing::TempDir dir;
    // The variable names a folder that was never created, so there is no user-dirs.dirs to read.
    // "desktop" is still a known name, hence an error other than the one for names outside the
    // list.
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    testing::AppHarness harness;
    EXPECT_EQ(harness.error("app_get_path", {{"name", "desktop"}}), "unknown path");
}

TEST(AppCommands, AnswersTheVersion) {
    testing::AppHarness harness;
    // The literal has to change together with the program's version, or this test fails.
    EXPECT_EQ(harness.ok("app_get_version"), "2.0.32");
}

TEST(UserDirs, ReadsOnlyWellFormedEntries) {
    const fs::path home = "/home/ann";
    struct Case {
        const char* text;
        std::optional<fs::path> desktop;
    };
    // Blanks around an entry are tolerated, but the quotes are required, and the value must be
    // absolute or start with $HOME as a whole path part: "$HOMEx" is not a folder below home. A
    // commented-out entry does not count.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desk top\"\n", home / "Desk top"},
        {"  XDG_DESKTOP_DIR=\"/abs\"  \n", fs::path("/abs")},
        {"XDG_DESKTOP_DIR=$HOME/Desktop\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"relative\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOMEx\"\n", std::nullopt},
        {"# XDG_DESKTOP_DIR=\"/abs\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_user_dirs(c.text, "DESKTOP", home), c.desktop) << c.text;
}

// A save dialog that answers what the test put in and remembers how it was asked.
class ScriptedDialogs final : public PlatformServices {
  public:
    // Left empty, this makes the save dialog answer as cancelled.
    std::optional<fs::path> answer;
    FileDialogOptions asked;
    // Counts save dialogs only, so a test can tell a refusal before the dialog from a cancel
    // inside it.
    int opened = 0;
    std::vector<std::string> languages;  // every tag handed on, in order

    std::optional<fs::path> save_file(const FileDialogOptions& options) override {
        asked = options;
        ++opened;
        return answer;
    }
    std::optional<fs::path> open_file(const FileDialogOptions&) override { return std::nullopt; }
    void open_url(std::string_view) override {}
    void open_path(const fs::path&) override {}
    bool close_print_preview() override { return false; }
    void open_print_preview(const PrintPreview&) override {}
    void use_page_language(const std::string& tag) override { languages.push_back(tag); }
};

// Hands back refusals as well as successes, so the tests can compare the error text themselves.
CommandResult call(App& app, std::string_view name, const json& args) {
    return testing::dispatch_and_wait(app.dispatcher(), name, args).value();
}

// The extra parentheses around the first iterator keep the line from being parsed as a function
// declaration. A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The web view takes the pages' language only as a well-formed tag: anything else is refused
// before it reaches the desktop.
TEST(PageLanguage, OnlyALanguageTagReachesTheWebView) {
    testing::TempDir dir;
    ScriptedDialogs platform;
    auto app = setup_app(dir.path() / "app", platform);
    const std::vector<std::string> accepted = {"de-DE", "ur-PK", "ar-SA-u-nu-latn",
                                               "en-GB", "en",    "fil-PH"};
    for (const std::string& tag : accepted) {
        const CommandResult result = call(*app, "app_use_page_language", {{"tag", tag}});
        EXPECT_TRUE(result.ok) << tag << ": " << result.text;
    }
    // Among these are empty parts, an underscore, characters outside the tag's alphabet and
    // overlong parts. "deutsch" fails with seven letters while "fil" passes above, and the
    // trailing newline checks that the whole text is matched, not just its first line.
    for (const std::string tag : {"", "d", "de_DE", "de-", "-DE", "de--DE", "de-DE;q=1", "de DE",
                                  "de-DE\n", "deutsch", "de-verylongpart", "de-D\u00e9"}) {
        const CommandResult result = call(*app, "app_use_page_language", {{"tag", tag}});
        EXPECT_FALSE(result.ok) << tag;
        EXPECT_EQ(result.text, "Invalid language tag: " + tag);
    }
    // Compared after both loops, so a refused tag that had still been handed on would show up here
    // as an extra entry.
    EXPECT_EQ(platform.languages, accepted);
}

TEST(SaveTextFile, WritesTheContentWhereTheUserChose) {
    testing::TempDir dir;
    ScriptedDialogs dialogs;
    auto app = setup_app(dir.path() / "app", dialogs);
    struct Case {
        const char* content;
        bool existing;
    };
    // The first content holds a CRLF, quotes and a non-ASCII letter, which must arrive byte for
    // byte. The last one writes 5 bytes over a longer file, so any rest of the old content would
    // show.
    const Case cases[] = {{"a,b\r\n1,\"\u00e9\"\n", false}, {"", false}, {"short", true}};
    int n = 0;
    for (const Case& c : cases) {
        const fs::path target = dir.path() / ("out" + std::to_string(n++) + ".csv");
        if (c.existing) std::ofstream(target) << "a much longer old content";
        dialogs.answer = target;
        const CommandResult result =
            call(*app, "app_save_text_file",
                 {{"payload", {{"defaultFilename", "items.csv"}, {"content", c.content}}}});
        ASSERT_TRUE(result.ok) << result.text;
        EXPECT_EQ(json::parse(result.text), json({{"success", true}, {"path", target.string()}}));
        EXPECT_EQ(read_file(target), c.content);
    }
    EXPECT_EQ(dialogs.asked.title, "Export CSV");
    EXPECT_EQ(dialogs.asked.proposed_name, "items.csv");
    ASSERT_EQ(dialogs.asked.filters.size(), 1u);
    EXPECT_EQ(dialogs.asked.filters[0].name, "CSV");
    EXPECT_EQ(dialogs.asked.filters[0].extensions, std::vector<std::string>{"csv"});
}

TEST(SaveTextFile, ACancelledDialogWritesNothing) {
    testing::TempDir dir;
    ScriptedDialogs dialogs;
    auto app = setup_app(dir.path() / "app", dialogs);
    const CommandResult result =
        call(*app, "app_save_text_file",
             {{"payload", {{"defaultFilename", "x.csv"}, {"content", "data"}}}});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, R"({"cancelled":true})");
}

TEST(SaveTextFile, RefusesAnIncompletePayloadBeforeTheDialogAndReportsAFailedWrite) {
    testing::TempDir dir;
    ScriptedDialogs dialogs;
    auto app = setup_app(dir.path() / "app", dialogs);
    const CommandResult refused =
        call(*app, "app_save_text_file", {{"payload", {{"defaultFilename", "x.csv"}}}});
    EXPECT_FALSE(refused.ok);
    // Only the start is compared: it names the argument and the command, while the reason after it
    // is not pinned down here.
    EXPECT_TRUE(refused.text.starts_with("invalid args `payload` for command `app_save_text_file`"))
        << refused.text;
    EXPECT_EQ(dialogs.opened, 0);
    // The parent folder does not exist, so the dialog succeeds and the write fails; the page gets
    // the system's own error text.
    dialogs.answer = dir.path() / "missing-folder/x.csv";
    const CommandResult failed =
        call(*app, "app_save_text_file",
             {{"payload", {{"defaultFilename", "x.csv"}, {"content", "data"}}}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.text, "No such file or directory");
}

TEST(SaveTextFile, RefusesAPayloadMemberGivenTwiceInTheSentText) {
    testing::TempDir dir;
    ScriptedDialogs dialogs;
    auto app = setup_app(dir.path() / "app", dialogs);
    struct Case {
        const char* text;
        const char* error;  // "" when the dialog opens
    };
    // Only a repeated member inside the payload is refused. In the last case "payload" itself is
    // given twice, and the command goes on to the dialog.
    const Case cases[] = {
        {R"({"payload":{"defaultFilename":"a.txt","content":"x","content":"y"}})",
         "invalid args `payload` for command `app_save_text_file`: duplicate field `content`"},
        {R"({"payload":{"defaultFilename":"a.txt","defaultFilename":"b.txt","content":"x"}})",
         "invalid args `payload` for command `app_save_text_file`: duplicate field "
         "`defaultFilename`"},
        {R"({"payload":{"defaultFilename":"a.txt","content":"x"},"payload":{"defaultFilename":"a.txt","content":"x"}})",
         ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> repeated;
        // A parsed JSON object keeps one value per key, so repetition cannot be seen in `args`;
        // the parser reports it through `repeated`, which is passed along with the call.
        const json args = parse_untrusted_json(c.text, &repeated);
        // The dialogs object serves all cases, so each one is measured against the count before
        // it.
        const int opened = dialogs.opened;
        const CommandResult result =
            testing::dispatch_and_wait(app->dispatcher(), "app_save_text_file", args, repeated)
                .value();
        if (*c.error) {
            EXPECT_EQ(result.text, c.error) << c.text;
            EXPECT_EQ(dialogs.opened, opened) << c.text;
        } else {
            EXPECT_EQ(dialogs.opened, opened + 1) << c.text;
        }
    }
}

}  // namespace
}  // namespace tillora
