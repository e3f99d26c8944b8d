/*
 * Tests how Drive credentials travel between two JSON files and a GdriveService:
 * client_secrets.json gives the OAuth client, token.json the token. The fixture points its service
 * at a folder inside a temporary directory, so a test stages files, loads, and looks at what the
 * service holds. The two files are judged separately, and a bad or missing one leaves the held
 * value alone. The token reader is also tested by itself, as a function that returns an OAuthToken
 * or throws CommandError. Saving is compared with the exact bytes and permissions on disk; it
 * writes the file only and leaves the held token to the caller.
 */
#include "services/gdrive/gdrive_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The tables below also add text before or after this complete value, to show that the file as a
// whole must be one JSON value.
constexpr const char* k_installed =
    R"({"installed":{"client_id":"inst-id","client_secret":"inst-secret","redirect_uris":["http://localhost"]}})";

// GoogleTest builds a new fixture object for each test, so neither files nor held values pass from
// one test to the next.
class GdriveServiceTest : public ::testing::Test {
  protected:
    // The folder is only named here, not made, so a test can start without one or put a plain file
    // in its place.
    void SetUp() override { m_service.credentials_dir = m_dir.path() / "credentials"; }

    // Makes the folder on first use and replaces the whole file, so a test can write the same name
    // again to stage a reload.
    void write(const char* name, std::string_view text) {
        fs::create_directories(m_service.credentials_dir);
        // Binary mode keeps the bytes as given, and truncation stops a shorter second text from
        // leaving the tail of the first. The stream closes when the function returns, so the text
        // is on disk before the next load.
        std::ofstream out(m_service.credentials_dir / name, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::optional<OAuthClient> client_after_loading(std::string_view client_file) {
        write("client_secrets.json", client_file);
        load_gdrive_service(m_service);
        return m_service.oauth_client;
    }

    testing::TempDir m_dir;
    GdriveService m_service;
};

TEST_F(GdriveServiceTest, NoCredentialsFolderLeavesTheServiceEmptyAndCreatesNothing) {
    // Missing files count as nothing to load, not as a failure: an exception from this call would
    // fail the test.
    load_gdrive_service(m_service);
    EXPECT_FALSE(m_service.oauth_client);
    EXPECT_FALSE(m_service.token);
    EXPECT_FALSE(fs::exists(m_service.credentials_dir));
}

// Each row is one client_secrets.json and the client it must yield. The key "installed" decides as
// soon as it is present, even when it is null, of the wrong type or incomplete; "web" is looked at
// only when "installed" is missing altogether.
TEST_F(GdriveServiceTest, ClientFiles) {
    struct Case {
        const char* what;
        std::string file;
        const char* client_id;  // nullptr: no client taken
        const char* client_secret;
    };
    // Around the value only JSON white space is accepted, so a byte-order mark, a form feed, a
    // comment or a second value refuses the file. Two empty texts still make a client, because the
    // type of the members is checked and not their content. A repeated key is tolerated here and
    // its last value counts, whereas the token reader refuses a repeated field.
    const Case cases[] = {
        {"installed", k_installed, "inst-id", "inst-secret"},
        {"web only", R"({"web":{"client_id":"web-id","client_secret":"web-secret"}})", "web-id",
         "web-secret"},
        {"installed wins over web",
         R"({"web":{"client_id":"web-id","client_secret":"web-secret"},"installed":{"client_id":"i","client_secret":"s"}})",
         "i", "s"},
        {"installed null, web complete",
         R"({"installed":null,"web":{"client_id":"web-id","client_secret":"web-secret"}})", nullptr,
         nullptr},
        {"installed not an object",
         R"({"installed":"x","web":{"client_id":"web-id","client_secret":"web-secret"}})", nullptr,
         nullptr},
        {"installed without its secret",
         R"({"installed":{"client_id":"i"},"web":{"client_id":"web-id","client_secret":"web-secret"}})",
         nullptr, nullptr},
        {"client id a number", R"({"installed":{"client_id":7,"client_secret":"s"}})", nullptr,
         nullptr},
        {"empty texts", R"({"installed":{"client_id":"","client_secret":""}})", "", ""},
        {"neither member", R"({"other":{"client_id":"i","client_secret":"s"}})", nullptr, nullptr},
        {"not an object", R"([{"installed":{"client_id":"i","client_secret":"s"}}])", nullptr,
         nullptr},
        {"a key twice counts with its last value",
         R"({"installed":{"client_id":"first","client_secret":"s","client_id":"last"}})", "last",
         "s"},
        {"white space around",
         " \t\r\n{\"installed\":{\"client_id\":\"i\",\"client_secret\":\"s\"}}\r\n ", "i", "s"},
        {"byte-order mark", std::string("\xEF\xBB\xBF") + k_installed, nullptr, nullptr},
        {"text after the value", std::string(k_installed) + "x", nullptr, nullptr},
        {"a second value", std::string(k_installed) + "{}", nullptr, nullptr},
        {"a comment", std::string(k_installed) + "// note", nullptr, nullptr},
        {"form feed after the value", std::string(k_installed) + "\f", nullptr, nullptr},
        {"not UTF-8",
         R"({"installed":{"client_id":"i)"
         "\xFF"
         R"(","client_secret":"s"}})",
         nullptr, nullptr},
        {"malformed", R"({"installed":{"client_id":"i",)", nullptr, nullptr},
        {"empty", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Each row needs a new service: a load keeps the client already held when the file is bad,
        // so a shared service would carry an earlier row's client into a row that expects none.
        GdriveService service;
        // The label doubles as the folder name, which keeps the rows' files apart.
        service.credentials_dir = m_dir.path() / c.what;
        fs::create_directories(service.credentials_dir);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the load reads it.
        std::ofstream(service.credentials_dir / "client_secrets.json", std::ios::binary) << c.file;
        load_gdrive_service(service);
        // A null pointer means refused. The row with empty texts holds "" instead, which is not
        // null, and goes on to the comparisons below.
        if (!c.client_id) {
            EXPECT_FALSE(service.oauth_client) << c.what;
            continue;
        }
        // This must be an ASSERT, since the next lines dereference the optional and an empty one
        // would be undefined behaviour.
        ASSERT_TRUE(service.oauth_client) << c.what;
        EXPECT_EQ(service.oauth_client->client_id, c.client_id) << c.what;
        EXPECT_EQ(service.oauth_client->client_secret, c.client_secret) << c.what;
    }
}

// One good pair is loaded, then each of the 3 bad clients meets each of the 5 bad tokens. That
// makes 15 reloads of the same service, and the values of the first load must outlast them all.
TEST_F(GdriveServiceTest, AReloadKeepsTheHeldClientAndTokenWhenTheFilesAreBad) {
    write("client_secrets.json", k_installed);
    write("token.json", R"({"access_token":"first","refresh_token":"r"})");
    load_gdrive_service(m_service);
    ASSERT_TRUE(m_service.oauth_client);
    ASSERT_TRUE(m_service.token);

    // The last text has a complete "web" client beside an "installed" of the wrong type; falling
    // back to it would show as the id "w".
    for (const char* bad_client :
         {"not json", R"({"installed":{"client_id":1,"client_secret":"s"}})",
          R"({"web":{"client_id":"w","client_secret":"w"}, "installed":[]})"}) {
        // The reasons differ: no text at all, a null access token, a repeated one, a missing one,
        // and a fraction where an integer belongs. Two of the texts carry an access token "a", so
        // a reader that kept the part it understood would show up as something other than "first".
        for (const char* bad_token :
             {"", R"({"access_token":null})", R"({"access_token":"a","access_token":"b"})",
              R"({"expires_in":1})", R"({"access_token":"a","expires_in":3599.5})"}) {
            write("client_secrets.json", bad_client);
            write("token.json", bad_token);
            load_gdrive_service(m_service);
            ASSERT_TRUE(m_service.oauth_client) << bad_client;
            EXPECT_EQ(m_service.oauth_client->client_id, "inst-id") << bad_client;
            ASSERT_TRUE(m_service.token) << bad_token;
            EXPECT_EQ(m_service.token->access_token, "first") << bad_token;
        }
    }
    // Files removed altogether: still nothing is dropped.
    fs::remove_all(m_service.credentials_dir);
    load_gdrive_service(m_service);
    EXPECT_TRUE(m_service.oauth_client);
    EXPECT_TRUE(m_service.token);
}

TEST_F(GdriveServiceTest, AReloadReplacesTheHeldValuesWithCompleteNewOnes) {
    write("client_secrets.json", k_installed);
    write("token.json", R"({"access_token":"first"})");
    load_gdrive_service(m_service);
    // The held client came from an "installed" member and the new one comes from "web": where the
    // held one came from plays no part in the replacement.
    write("client_secrets.json", R"({"web":{"client_id":"second-id","client_secret":"second"}})");
    // A negative lifetime is still an integer, so the file counts as complete and the number is
    // taken unchanged.
    write("token.json", R"({"access_token":"second","expires_in":-5})");
    load_gdrive_service(m_service);
    EXPECT_EQ(m_service.oauth_client->client_id, "second-id");
    EXPECT_EQ(m_service.token->access_token, "second");
    EXPECT_EQ(m_service.token->expires_in, -5);
}

TEST_F(GdriveServiceTest, TheTokenIsReadWhateverTheClientFile) {
    // No client_secrets.json is written in this test, and its absence must not stop the token from
    // being loaded. The id_token member is not one the reader knows, so it is passed over.
    write("token.json", R"({"access_token":"a","id_token":"eyJ..."})");
    load_gdrive_service(m_service);
    EXPECT_FALSE(m_service.oauth_client);
    ASSERT_TRUE(m_service.token);
    EXPECT_EQ(m_service.token->access_token, "a");
}

// The token reader.

bool same(const OAuthToken& a, const OAuthToken& b) {
    // All six fields take part, so a row has to state each value it expects, with {} for an absent
    // one. The result does not say which field differed; the label printed with the failure leads
    // to the row.
    return a.access_token == b.access_token && a.refresh_token == b.refresh_token &&
           a.token_type == b.token_type && a.expires_in == b.expires_in && a.scope == b.scope &&
           a.expiry_date == b.expiry_date;
}

TEST(OAuthTokenFromJson, ReadsTokens) {
    struct Case {
        const char* what;
        std::string text;
        // In the order access_token, refresh_token, token_type, expires_in, scope, expiry_date; {}
        // stands for a field that must come out absent.
        OAuthToken token;
    };
    const Case cases[] = {
        {"every field",
         R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":3599,"scope":"s","expiry_date":1700000000})",
         {"a", "r", "Bearer", 3599, "s", 1700000000}},
        {"only the access token", R"({"access_token":"a"})", {"a", {}, {}, {}, {}, {}}},
        {"nulls are absent",
         R"({"access_token":"a","refresh_token":null,"token_type":null,"expires_in":null,"scope":null,"expiry_date":null})",
         {"a", {}, {}, {}, {}, {}}},
        {"extra members are skipped",
         R"({"id_token":"x","access_token":"a","extra":{"deep":[1,2.5,null]},"refresh_token_expires_in":5})",
         {"a", {}, {}, {}, {}, {}}},
        {"an extra member twice", R"({"access_token":"a","x":1,"x":2})", {"a", {}, {}, {}, {}, {}}},
        {"negative integers",
         R"({"access_token":"a","expires_in":-1,"expiry_date":-9223372036854775808})",
         {"a", {}, {}, -1, {}, INT64_MIN}},
        {"largest integer",
         R"({"access_token":"a","expiry_date":9223372036854775807})",
         {"a", {}, {}, {}, {}, INT64_MAX}},
        {"array form", R"(["a","r","Bearer",3599,"s",null])", {"a", "r", "Bearer", 3599, "s", {}}},
        {"white space around", " \n\t{\"access_token\":\"a\"}\r\n", {"a", {}, {}, {}, {}, {}}},
        {"the written file form",
         "{\n  \"access_token\": \"a\",\n  \"expires_in\": 10\n}",
         {"a", {}, {}, 10, {}, {}}},
        {"escaped key", R"({"access\u005ftoken":"a"})", {"a", {}, {}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        // An exception leaving the loop would end the test at the first bad row. Caught here, it
        // becomes a failure of this row and the others still run.
        try {
            EXPECT_TRUE(same(oauth_token_from_json(c.text), c.token)) << c.what;
        } catch (const CommandError& error) {
            ADD_FAILURE() << c.what << ": " << error.what();
        }
    }
}

TEST(OAuthTokenFromJson, RefusesWhatDoesNotFit) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Integer fields must be written as plain integers: 3599.0 and 1e3 are refused although their
    // values are whole. 9223372036854775808 is one more than INT64_MAX and must be refused, not
    // wrapped or rounded. The arrays of five and seven are each one place off the six that are
    // needed. The byte 0xFF cannot occur in UTF-8.
    const Case cases[] = {
        {"missing access token", R"({"refresh_token":"r"})"},
        {"null access token", R"({"access_token":null})"},
        {"access token a number", R"({"access_token":5})"},
        {"access token twice", R"({"access_token":"a","access_token":"b"})"},
        {"optional field twice", R"({"access_token":"a","scope":"x","scope":"x"})"},
        {"fractional expires_in", R"({"access_token":"a","expires_in":3599.5})"},
        {"whole number with a fraction part", R"({"access_token":"a","expires_in":3599.0})"},
        {"exponent", R"({"access_token":"a","expires_in":1e3})"},
        {"beyond 64 bits", R"({"access_token":"a","expiry_date":9223372036854775808})"},
        {"far beyond 64 bits", R"({"access_token":"a","expiry_date":-99999999999999999999})"},
        {"expires_in a string", R"({"access_token":"a","expires_in":"10"})"},
        {"refresh token a number", R"({"access_token":"a","refresh_token":1})"},
        {"scope a boolean", R"({"access_token":"a","scope":true})"},
        {"array of five", R"(["a","r","Bearer",3599,"s"])"},
        {"array of seven", R"(["a","r","Bearer",3599,"s",null,null])"},
        {"array with a null access token", R"([null,null,null,null,null,null])"},
        {"a string", R"("a")"},
        {"null", "null"},
        {"a number", "5"},
        {"text after the value", R"({"access_token":"a"} x)"},
        {"byte-order mark", "\xEF\xBB\xBF{\"access_token\":\"a\"}"},
        {"malformed", R"({"access_token":"a")"},
        {"empty", ""},
        {"invalid UTF-8 in a string", "{\"access_token\":\"a\xFF\"}"},
    };
    for (const Case& c : cases) {
        // Only CommandError satisfies the check, so an exception of another type, such as the JSON
        // library's own, fails the row.
        EXPECT_THROW(oauth_token_from_json(c.text), CommandError) << c.what;
    }
}

TEST(OAuthTokenFromJson, AWrongKindNamesTheRecord) {
    try {
        oauth_token_from_json("true");
        // Reached only when nothing was thrown; without it a reader that accepted the value would
        // pass the test unnoticed.
        FAIL() << "expected a read failure";
    } catch (const CommandError& error) {
        // The whole message is compared, so rewording it in the reader means changing it here too.
        EXPECT_STREQ(error.what(), "invalid type: boolean `true`, expected struct OAuthToken");
    }
}

TEST(OAuthTokenFromJson, AFailureDoesNotRepeatTheTexts) {
    try {
        // The text stands where an integer belongs, so it is the very value the reader objects to.
        // Unlike the boolean in the test above, it must not be quoted, because texts in a token
        // file can be secrets.
        oauth_token_from_json(R"({"access_token":"a","expires_in":"secret-value"})");
        FAIL() << "expected a read failure";
    } catch (const CommandError& error) {
        EXPECT_EQ(std::string(error.what()).find("secret-value"), std::string::npos)
            << error.what();
    }
}

// The token file.

fs::perms permissions_of(const fs::path& path) {
    // The mask drops the set-user-ID, set-group-ID and sticky bits, so that one a folder inherits
    // from its parent cannot upset the comparison of the read, write and execute bits.
    return fs::status(path).permissions() & fs::perms::all;
}

// The three tokens are saved one over the other into the same file. The second text is much
// shorter than the first, so leftovers of an earlier save would show in the byte comparison.
TEST_F(GdriveServiceTest, ASavedTokenIsAPrivateFileInAPrivateFolderAndReadsBackTheSame) {
    const OAuthToken tokens[] = {
        {"a", "r", "Bearer", -5, "s", INT64_MIN},
        {"only-access", {}, {}, {}, {}, {}},
        {"no-refresh", {}, "Bearer", 3599, {}, 1700003599},
    };
    // files[i] is the exact text for tokens[i], so the two arrays must keep the same order and
    // length. The form is a two-space indent, a fixed field order, absent fields left out instead
    // of written as null, and no newline at the end.
    const char* files[] = {
        "{\n  \"access_token\": \"a\",\n  \"refresh_token\": \"r\",\n  \"token_type\": "
        "\"Bearer\",\n  \"expires_in\": -5,\n  \"scope\": \"s\",\n  \"expiry_date\": "
        "-9223372036854775808\n}",
        "{\n  \"access_token\": \"only-access\"\n}",
        "{\n  \"access_token\": \"no-refresh\",\n  \"token_type\": \"Bearer\",\n  "
        "\"expires_in\": 3599,\n  \"expiry_date\": 1700003599\n}",
    };
    // A folder made earlier with open permissions is closed too.
    fs::create_directories(m_service.credentials_dir);
    fs::permissions(m_service.credentials_dir, fs::perms::all);
    for (size_t i = 0; i < std::size(tokens); ++i) {
        save_token(m_service, tokens[i]);
        EXPECT_FALSE(m_service.token) << "the caller sets the held token";
        const fs::path file = m_service.credentials_dir / "token.json";
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), files[i]);
        // That is mode 0600 for the file and 0700 for the folder. Both are checked after each
        // save, since replacing a file can also replace its permissions.
        EXPECT_EQ(permissions_of(file), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(permissions_of(m_service.credentials_dir), fs::perms::owner_all);
        // Closes the round trip: the text just compared with the file must read back as the token
        // it was made from.
        EXPECT_TRUE(same(oauth_token_from_json(files[i]), tokens[i])) << files[i];
    }
    // Nothing but the two credential files is left in the folder: no temporary file stays.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_service.credentials_dir), {}), 1);
}

TEST_F(GdriveServiceTest, ClearingRemovesTheFileAndTheHeldTokenAndNeverFails) {
    m_service.token = OAuthToken{"a", {}, {}, {}, {}, {}};
    clear_token(m_service);  // no file yet
    EXPECT_FALSE(m_service.token);
    save_token(m_service, OAuthToken{"b", {}, {}, {}, {}, {}});
    // The save has not touched the held token, so the test sets it as a caller would; the clear
    // then has both a file and a held value to remove.
    m_service.token = OAuthToken{"b", {}, {}, {}, {}, {}};
    clear_token(m_service);
    EXPECT_FALSE(m_service.token);
    EXPECT_FALSE(fs::exists(m_service.credentials_dir / "token.json"));
}

TEST_F(GdriveServiceTest, ASaveIntoAFileWhereTheFolderBelongsFailsAndKeepsTheHeldToken) {
    // With a plain file under the folder's name the folder cannot be made. Unlike a folder without
    // write permission, this also stops a save that runs as root.
    std::ofstream(m_service.credentials_dir) << "not a folder";
    m_service.token = OAuthToken{"held", {}, {}, {}, {}, {}};
    EXPECT_THROW(save_token(m_service, OAuthToken{"new", {}, {}, {}, {}, {}}), CommandError);
    // A failed save must leave the old token in use; "new" here would mean the service holds a
    // token that was never stored.
    EXPECT_EQ(m_service.token->access_token, "held");
}

}  // namespace
}  // namespace tillora
