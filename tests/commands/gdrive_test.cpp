// The Drive commands against a loopback fake of Google's token, revoke and Drive endpoints.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/sha.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "db/query.h"
#include "services/gdrive/drive_upload.h"
#include "services/gdrive/google_fake.h"
#include "support/app_harness.h"
#include "support/scripted_platform.h"
#include "support/sqlite_inspect.h"
#include "util/base64_encode.h"
#include "util/percent_encode.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::AppHarness;
using testing::GoogleFake;
using testing::RecordedRequest;
using testing::ScriptedPlatform;

// The exact text matters twice: the saved file is compared with it character by character, and
// "the-secret" is searched for in consent addresses and request bodies that must not carry it.
constexpr const char* k_client =
    R"({"installed":{"client_id":"the-client","client_secret":"the-secret"}})";

// The value of `key` in "a=1&b=2", decoded; empty when missing.
std::string form_value(std::string_view form, std::string_view key) {
    // A whole address works as well as a bare form body, since everything up to the first '?' is
    // dropped.
    const size_t query = form.find('?');
    if (query != std::string_view::npos) form = form.substr(query + 1);
    // The bound is inclusive, so an empty form still makes one pass with an empty pair. For
    // "a=1&b=2" the passes start at 0 and 4, and the next start, 8, is past the size of 7.
    for (size_t at = 0; at <= form.size();) {
        size_t end = form.find('&', at);
        if (end == std::string_view::npos) end = form.size();
        const std::string_view pair = form.substr(at, end - at);
        const size_t equals = pair.find('=');
        // The first match wins. A pair without '=' gives its own text as the value, because npos +
        // 1 wraps to 0. A value that cannot be decoded comes back as "?", which keeps it apart
        // from a missing key.
        if (pair.substr(0, equals) == key)
            return percent_decode(pair.substr(equals + 1), PlusSign::space).value_or("?");
        at = end + 1;
    }
    return "";
}

// Names come back undecoded, in sending order and with duplicates kept, so comparing the whole
// list also catches an extra or a moved parameter. Unlike form_value it does not skip the part
// before '?', so the caller cuts that off.
std::vector<std::string> form_keys(std::string_view form) {
    std::vector<std::string> keys;
    for (size_t at = 0; at < form.size();) {
        size_t end = form.find('&', at);
        if (end == std::string_view::npos) end = form.size();
        keys.emplace_back(form.substr(at, form.find('=', at) - at));
        at = end + 1;
    }
    return keys;
}

// Works out the PKCE S256 challenge for a verifier separately from the program, so a test can
// match the verifier in the token request with the challenge in the consent address. The 32 digest
// bytes become 44 base64 characters, of which the last is padding, leaving 43.
std::string s256(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    // The length is passed explicitly because a digest may contain zero bytes, which would end a C
    // string early.
    std::string text =
        encode_base64(std::string_view(reinterpret_cast<char*>(digest), sizeof digest));
    while (text.back() == '=') text.pop_back();
    // Turns the standard base64 alphabet into the one for addresses, which PKCE requires.
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a missing file
// shows up as a failed comparison.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mask keeps the nine read, write and execute bits and drops set-id and sticky bits, so tests
// compare only what owner, group and others may do.
fs::perms permissions_of(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

// Seconds since the Unix epoch, the unit in which token.json holds expiry_date.
std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Each test gets a fresh fake, platform and app. Commands run through the harness, the fake
// records what they send, and the tests then compare those requests with the files and database
// rows left behind.
class GdriveCommands : public ::testing::Test {
  protected:
    GdriveCommands() : m_harness(m_platform) {
        // The endpoints are swapped before any command can run, so the token, revoke and Drive
        // calls go to the loopback server.
        m_harness.app().state().gdrive.endpoints = google_endpoints_from(m_google.url().c_str());
    }

    // This is the live service that commands use, possibly from another thread, so its token is
    // read under its mutex.
    GdriveService& service() { return m_harness.app().state().gdrive; }
    fs::path credentials() const { return m_harness.paths().credentials; }
    fs::path reports() const { return m_harness.paths().app_data / "reports"; }

    void save_client() { m_harness.ok("gdrive_save_client_secrets", {{"json", k_client}}); }

    // Reaches the connected state without an exchange, so the fake's request list is still empty
    // when the test proper starts. It does not touch the settings flag; tests that need the flag
    // set it themselves.
    void connect(const std::string& token_json) {
        save_client();
        fs::create_directories(credentials());
        // The stream is a temporary that closes at the end of this statement, so the token is
        // fully written before the next command reads it.
        std::ofstream(credentials() / "token.json") << token_json;
        save_client();  // reads both files again
    }

    // A report file in the reports folder with its pending history row.
    fs::path add_report(const std::string& date, const std::string& name,
                        const std::string& bytes) {
        // Files lie in a folder per year: "2024-03-05" puts the file under reports/2024.
        const fs::path file = reports() / date.substr(0, 4) / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        // The insert leaves uploaded_to_drive to its default, and the sync picks up such a row as
        // waiting.
        db::execute(m_harness.pool(), "INSERT INTO reports (date, file_path) VALUES (?1, ?2)",
                    {date, file.string()});
        return file;
    }

    // The answer is the value with its kind in front, so the integer 1 reads "i:1".
    std::string flag() {
        return testing::value_of(m_harness.pool(),
                                 "SELECT google_drive_connected FROM settings WHERE id = 1");
    }

    // The order of these members matters. They are built from top to bottom, as the harness takes
    // the platform, and destroyed in reverse, so the app goes before the platform and the server
    // it talks to.
    GoogleFake m_google;
    ScriptedPlatform m_platform;
    AppHarness m_harness;
};

TEST_F(GdriveCommands, TheClientFileIsPrivateAndTheConsentAddressCarriesStateAndChallenge) {
    EXPECT_EQ(m_harness.error("gdrive_get_auth_url"),
              "Client secrets not configured. Please add client_secrets.json to credentials "
              "folder.");
    save_client();
    // The folder is open to its owner alone (0700), and the file can be read and written by its
    // owner alone (0600).
    EXPECT_EQ(permissions_of(credentials()), fs::perms::owner_all);
    EXPECT_EQ(permissions_of(credentials() / "client_secrets.json"),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(file_text(credentials() / "client_secrets.json"), k_client);

    // Two addresses are fetched so that the checks below can show that state and challenge are
    // drawn anew for each one.
    const std::string url = m_harness.ok("gdrive_get_auth_url")["url"];
    const std::string again = m_harness.ok("gdrive_get_auth_url")["url"];
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(url.rfind(m_google.url() + "/o/oauth2/v2/auth?", 0), 0u) << url;
    // Comparing the full list means that an added parameter, such as the plain verifier, fails the
    // test.
    EXPECT_EQ(form_keys(url.substr(url.find('?') + 1)),
              (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                        "access_type", "prompt", "state", "code_challenge",
                                        "code_challenge_method"}));
    EXPECT_EQ(form_value(url, "client_id"), "the-client");
    // The port is the one on which the browser sign-in listens, and the token exchange has to
    // repeat this address exactly.
    EXPECT_EQ(form_value(url, "redirect_uri"), "http://localhost:8234/oauth2callback");
    EXPECT_EQ(form_value(url, "scope"), "https://www.googleapis.com/auth/drive.file");
    // Offline access asks Google for a refresh token, and forcing the consent prompt makes it
    // issue one again when the user has agreed before.
    EXPECT_EQ(form_value(url, "access_type"), "offline");
    EXPECT_EQ(form_value(url, "prompt"), "consent");
    EXPECT_EQ(form_value(url, "code_challenge_method"), "S256");
    // 43 characters of six bits each have room for 32 random bytes. The state may be longer, but
    // the challenge is a SHA-256 digest and so has exactly this length.
    EXPECT_GE(form_value(url, "state").size(), 43u);
    EXPECT_EQ(form_value(url, "code_challenge").size(), 43u);
    EXPECT_NE(form_value(url, "state"), form_value(again, "state"));
    EXPECT_NE(form_value(url, "code_challenge"), form_value(again, "code_challenge"));
    // The address is handed to the browser, so the secret may travel only in the token request.
    EXPECT_EQ(url.find("the-secret"), std::string::npos);
    EXPECT_EQ(m_harness.ok("gdrive_get_credentials_path"), json(credentials().string()));
}

TEST_F(GdriveCommands, APastedCodeIsTrimmedAndExchangedWithTheLastConsentVerifier) {
    EXPECT_EQ(m_harness.error("gdrive_authenticate", {{"code", "c"}}),
              "Client secrets not configured. Please upload client_secrets.json first.");
    // The missing client is noticed before anything is sent.
    EXPECT_TRUE(m_google.requests().empty());
    save_client();
    // Asking for the address also makes the service remember a verifier. The address is kept here
    // because its challenge has to fit that verifier in the exchange below.
    const std::string url = m_harness.ok("gdrive_get_auth_url")["url"];
    // The code is wrapped in a space, a tab, a newline and a no-break space, which takes two bytes
    // in UTF-8, so trimming single ASCII characters would not be enough. The space inside the code
    // has to survive.
    EXPECT_EQ(m_harness.ok("gdrive_authenticate", {{"code", " \t4/the code\n\u00a0"}}),
              json({{"success", true}}));

    const RecordedRequest exchange = m_google.requests().at(0);
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_EQ(exchange.target, "/token");
    EXPECT_EQ(exchange.content_type, "application/x-www-form-urlencoded");
    EXPECT_EQ(form_keys(exchange.body),
              (std::vector<std::string>{"code", "client_id", "client_secret", "redirect_uri",
                                        "grant_type", "code_verifier"}));
    EXPECT_EQ(form_value(exchange.body, "code"), "4/the code");
    EXPECT_EQ(form_value(exchange.body, "client_secret"), "the-secret");
    EXPECT_EQ(form_value(exchange.body, "redirect_uri"), "http://localhost:8234/oauth2callback");
    EXPECT_EQ(form_value(exchange.body, "grant_type"), "authorization_code");
    // This is the comparison the token endpoint makes under PKCE: the hash of the verifier must
    // equal the challenge sent earlier.
    EXPECT_EQ(s256(form_value(exchange.body, "code_verifier")), form_value(url, "code_challenge"));

    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(true));
    EXPECT_EQ(flag(), "i:0") << "a pasted code leaves the settings flag alone";
    const OAuthToken saved = oauth_token_from_json(file_text(credentials() / "token.json"));
    EXPECT_EQ(saved.access_token, "fresh-access");
    // The answer gives a lifetime, while the file stores a point in time. The tolerance of five
    // seconds covers the time between the exchange and this check.
    EXPECT_NEAR(static_cast<double>(*saved.expiry_date), static_cast<double>(now_seconds() + 3600),
                5);
    EXPECT_EQ(permissions_of(credentials() / "token.json"),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(GdriveCommands, ExchangeRefusalsKeepTheirTexts) {
    struct Case {
        int status;
        const char* body;
        const char* error;
    };
    // The first row names invalid_client as the error and holds invalid_grant elsewhere, yet gets
    // the expired-code text: the whole body is searched, and invalid_grant is looked for first. A
    // body with no known word is quoted as it came, and a 200 without an access token is still a
    // failure.
    const Case cases[] = {
        {400, R"({"error":"invalid_client","x":"invalid_grant"})",
         "Authorization code is invalid or expired. Please get a new code."},
        {400, R"({"error":"redirect_uri_mismatch"})",
         "Redirect URI mismatch. Ensure OAuth client is configured as a Desktop app."},
        {401, R"({"error":"invalid_client"})",
         "Invalid client credentials. Check your client_secrets.json."},
        {500, "busy", "Token exchange failed: busy"},
        {200, R"({"token_type":"Bearer"})",
         "error decoding response body: missing field `access_token`"},
    };
    save_client();
    for (const Case& c : cases) {
        m_google.answer_token_with(c.status, c.body);
        EXPECT_EQ(m_harness.error("gdrive_authenticate", {{"code", "c"}}), c.error) << c.body;
    }
    // Five failed exchanges leave no trace, neither in memory nor on disk.
    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(false));
    EXPECT_FALSE(fs::exists(credentials() / "token.json"));
}

// Plays the browser: waits until the program opened the consent page, then calls back.
std::string opened_consent(ScriptedPlatform& platform, size_t count) {
    // The wait is bounded, and an empty string comes back when it runs out. The count covers the
    // whole test, so a second sign-in has to ask for the second page.
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (platform.opened().size() < count && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(5ms);
    return platform.opened().size() >= count ? platform.opened().at(count - 1) : "";
}

// The query is passed on as it is, so callers include the '?' and encode values themselves. "no
// answer" means that no HTTP response came at all, which is how the test sees that the listener
// has closed.
std::string call_back(const std::string& query) {
    httplib::Client browser("127.0.0.1", 8234);
    const auto answer = browser.Get("/oauth2callback" + query);
    return answer ? answer->body : "no answer";
}

// One test holds every sign-in, as only one listener can hold the fixed port at a time.
TEST_F(GdriveCommands, TheBrowserSignInRefusesAWrongStateAndExchangesTheRightOne) {
    // Without a client the command fails before it opens a page.
    EXPECT_EQ(m_harness.error("gdrive_start_auth_flow"), "Client secrets not configured");
    EXPECT_TRUE(m_platform.opened().empty());
    save_client();

    // A refusal at the consent page ends the sign-in.
    auto refused =
        std::async(std::launch::async, [&] { return m_harness.call("gdrive_start_auth_flow"); });
    // The command returns only after the callback, so it runs on its own thread. The callback
    // follows as soon as the page is opened, so the listener must already be accepting by then.
    std::string url = opened_consent(m_platform, 1);
    // An error with the wrong state must not end the sign-in; otherwise the next callback would
    // find nobody listening.
    const std::string wrong = call_back("?state=forged&error=access_denied");
    EXPECT_EQ(wrong.find("Authorization Failed"), std::string::npos) << wrong;
    // The query decodes to <b>no', which the page must show escaped so that the browser does not
    // treat it as markup. The command's own error below carries the plain text.
    EXPECT_NE(call_back("?state=" + form_value(url, "state") + "&error=%3Cb%3Eno%27")
                  .find("<p>&lt;b&gt;no&#39;</p>"),
              std::string::npos);
    EXPECT_EQ(refused.get().text, "Authorization denied: <b>no'");

    // A forged code is refused without an exchange, and the real one goes through.
    auto signed_in =
        std::async(std::launch::async, [&] { return m_harness.call("gdrive_start_auth_flow"); });
    url = opened_consent(m_platform, 2);
    // The first sign-in still holds the port, so a second one cannot bind it. Only the start of
    // the text is compared, because the system's reason follows it.
    EXPECT_EQ(m_harness.error("gdrive_start_auth_flow")
                  .rfind("Failed to start OAuth server on port 8234: ", 0),
              0u);
    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(false)) << "answers during the wait";
    // The state is missing, wrong and empty in turn. None of these may stop the listener, as the
    // genuine callback comes after them.
    for (const char* forged : {"?code=evil", "?state=nope&code=evil", "?state=&code=evil"}) {
        EXPECT_NE(call_back(forged).find("Sign-in refused"), std::string::npos) << forged;
    }
    EXPECT_NE(call_back("?state=" + form_value(url, "state") + "&code=real-code")
                  .find("Successfully Connected!"),
              std::string::npos);
    EXPECT_EQ(signed_in.get().text, R"({"success":true})");
    EXPECT_EQ(call_back("?code=late"), "no answer") << "the listener is gone with the sign-in";

    const std::vector<RecordedRequest> requests = m_google.requests();
    ASSERT_EQ(requests.size(), 1u) << "only the real code was exchanged";
    EXPECT_EQ(form_value(requests[0].body, "code"), "real-code");
    // Here url holds the second consent address, so the verifier must belong to that sign-in and
    // not to the refused one.
    EXPECT_EQ(s256(form_value(requests[0].body, "code_verifier")),
              form_value(url, "code_challenge"));
    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(true));
    // Unlike a pasted code, the browser sign-in also sets the settings flag.
    EXPECT_EQ(flag(), "i:1");
    EXPECT_EQ(oauth_token_from_json(file_text(credentials() / "token.json")).access_token,
              "fresh-access");
}

TEST_F(GdriveCommands, DisconnectRevokesInTheBodyAndKeepsTheClient) {
    // The access token contains '&', '=' and a space, which would break the form if sent
    // unencoded.
    connect(R"({"access_token":"a&b=c d","refresh_token":"r"})");
    // connect() writes only files, so the flag is set by hand to show that disconnecting clears
    // it.
    db::execute(m_harness.pool(), "UPDATE settings SET google_drive_connected = 1");
    EXPECT_EQ(m_harness.ok("gdrive_disconnect"), json({{"success", true}}));
    const std::vector<RecordedRequest> requests = m_google.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/revoke");
    EXPECT_EQ(requests[0].content_type, "application/x-www-form-urlencoded");
    // The raw body is compared because form_value would also accept '+' for the space. Although a
    // refresh token is stored, the access token is the one sent.
    EXPECT_EQ(requests[0].body, "token=a%26b%3Dc%20d");
    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(false));
    EXPECT_FALSE(fs::exists(credentials() / "token.json"));
    EXPECT_EQ(flag(), "i:0");
    m_harness.ok("gdrive_get_auth_url");  // the client is still there

    // Without a token nothing is sent, and a stray file still goes.
    std::ofstream(credentials() / "token.json") << "{}";
    // The file was written after the service had dropped its token, so there is nothing in memory
    // to revoke and the request count stays at 1.
    m_harness.ok("gdrive_disconnect");
    EXPECT_EQ(m_google.requests().size(), 1u);
    EXPECT_FALSE(fs::exists(credentials() / "token.json"));
}

TEST_F(GdriveCommands, TheFirstUploadBuildsTheFolderChainAndTheSecondReplacesTheFile) {
    // The token has no expiry_date, so no refresh comes first and the request list starts with
    // Drive.
    connect(R"({"access_token":"drive-access"})");
    const fs::path file = add_report("2024-03-05", "O'Brien's shop.xlsx", "PK\x03\x04 bytes");
    EXPECT_EQ(m_harness.ok("gdrive_sync_pending"),
              json::parse(R"([{"date":"2024-03-05","success":true}])"));
    EXPECT_EQ(testing::value_of(m_harness.pool(), "SELECT uploaded_to_drive FROM reports"), "i:1");

    const std::vector<RecordedRequest> first = m_google.requests();
    // Each of the three folders takes a search and a creation, and the file takes a search and an
    // upload: 3 * 2 + 2 = 8.
    ASSERT_EQ(first.size(), 8u);
    // The shared middle of the folder queries. It starts with the quote that closes the name and
    // ends with the one that opens the parent's id.
    const std::string folder = "' and mimeType='application/vnd.google-apps.folder' and '";
    // For a GET the second field is the decoded search query, for a POST it is the raw target.
    const struct {
        const char* method;
        std::string target_or_query;
    } expected[] = {
        {"GET", "name='Business Reports" + folder + "root' in parents and trashed=false"},
        {"POST", "/drive/v3/files?fields=id"},
        {"GET", "name='2024" + folder + "id-1' in parents and trashed=false"},
        {"POST", "/drive/v3/files?fields=id"},
        {"GET", "name='03" + folder + "id-2' in parents and trashed=false"},
        {"POST", "/drive/v3/files?fields=id"},
        {"GET", R"(name='O\'Brien\'s shop.xlsx' and 'id-3' in parents and trashed=false)"},
        {"POST", "/upload/drive/v3/files?uploadType=multipart&fields=id"},
    };
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].method, expected[i].method) << i;
        EXPECT_EQ(first[i].authorization, "Bearer drive-access") << i;
        if (first[i].method == "GET") {
            EXPECT_EQ(form_value(first[i].target, "q"), expected[i].target_or_query) << i;
            EXPECT_EQ(form_value(first[i].target, "fields"), "files(id, name)");
            EXPECT_EQ(form_value(first[i].target, "spaces"), "drive");
        } else {
            EXPECT_EQ(first[i].target, expected[i].target_or_query) << i;
        }
    }
    // The top folder names no parent, which Drive takes as the root. Each folder below names the
    // id that the previous creation returned.
    EXPECT_EQ(first[1].body,
              R"({"mimeType":"application/vnd.google-apps.folder","name":"Business Reports"})");
    EXPECT_EQ(
        first[3].body,
        R"({"mimeType":"application/vnd.google-apps.folder","name":"2024","parents":["id-1"]})");
    EXPECT_EQ(first[7].content_type, "multipart/related; boundary=tillora_upload_boundary");
    // The quotes in the name are not escaped here, since that belongs to the query language and
    // not to JSON. The line break before the closing boundary is part of the delimiter, not of the
    // file.
    EXPECT_EQ(first[7].body,
              "--tillora_upload_boundary\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n"
              R"({"name":"O'Brien's shop.xlsx","parents":["id-3"]})"
              "\r\n--tillora_upload_boundary\r\nContent-Type: "
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\r\n\r\n"
              "PK\x03\x04 bytes\r\n--tillora_upload_boundary--\r\n");

    // A backslash, which a file name here cannot hold, is escaped in the literal as well.
    EXPECT_EQ(drive_query_literal(R"(a\'b)"), R"(a\\\'b)");

    // Reported again: the same name in the same month folder is replaced in place.
    std::ofstream(file, std::ios::binary) << "new bytes";
    // Clearing the mark makes the same row wait for upload again.
    db::execute(m_harness.pool(), "UPDATE reports SET uploaded_to_drive = 0");
    EXPECT_EQ(m_harness.ok("gdrive_sync_pending"),
              json::parse(R"([{"date":"2024-03-05","success":true}])"));
    const std::vector<RecordedRequest> second = m_google.requests();
    // The list keeps growing, so entries 0 to 7 belong to the first sync. The second adds four
    // searches that all find something and one update: 8 + 4 + 1 = 13.
    ASSERT_EQ(second.size(), 13u);
    for (size_t i = 8; i < 12; ++i) EXPECT_EQ(second[i].method, "GET") << i;
    EXPECT_EQ(second[12].method, "PATCH");
    // The three folders took id-1 to id-3, so the file is id-4. A replacement sends only the
    // bytes, without name or parents.
    EXPECT_EQ(second[12].target, "/upload/drive/v3/files/id-4?uploadType=media");
    EXPECT_EQ(second[12].body, "new bytes");
    // Still three folders and one file, so the second sync made no duplicates.
    EXPECT_EQ(m_google.items().size(), 4u);
    EXPECT_EQ(m_google.items().back().content, "new bytes");
}

TEST_F(GdriveCommands, OnlyReportFilesReachDriveAndEachRowAnswersForItself) {
    connect(R"({"access_token":"drive-access"})");
    // This file exists and can be read, so a refusal can only come from where it lies.
    const fs::path outside = m_harness.paths().app_data / "credentials" / "client_secrets.json";
    add_report("2024-01-01", "a.pdf", "pdf");
    db::execute(m_harness.pool(), "INSERT INTO reports (date, file_path) VALUES ('2024-01-02', ?1)",
                {outside.string()});
    fs::create_directories(reports() / "2024");
    // The link's own path is inside the reports folder, so only following it shows that the file
    // is outside.
    fs::create_symlink(outside, reports() / "2024" / "link.xlsx");
    db::execute(m_harness.pool(), "INSERT INTO reports (date, file_path) VALUES ('2024-01-03', ?1)",
                {(reports() / "2024" / "link.xlsx").string()});
    db::execute(m_harness.pool(), "INSERT INTO reports (date, file_path) VALUES ('2024-01-04', ?1)",
                {(reports() / "2024" / "gone.xlsx").string()});
    // The file is there and only the date is impossible, so this row fails on its date.
    add_report("2024-02-30", "b.xlsx", "x");

    const json answer = m_harness.ok("gdrive_sync_pending");
    // An outside file, a link to it and an absent file get the same text, so the answer does not
    // tell them apart.
    const std::string missing = "Failed to read file: No such file or directory";
    EXPECT_EQ(answer, json::parse(R"([{"date":"2024-01-01","success":true},
        {"date":"2024-01-02","error":")" +
                                  missing + R"(","success":false},
        {"date":"2024-01-03","error":")" +
                                  missing + R"(","success":false},
        {"date":"2024-01-04","error":")" +
                                  missing + R"(","success":false},
        {"date":"2024-02-30","error":"Invalid date: 2024-02-30","success":false}])"));
    // Only the uploaded row is marked. A failed row stays waiting and does not stop the rows after
    // it.
    EXPECT_EQ(
        testing::rows_of(m_harness.pool(), "SELECT uploaded_to_drive FROM reports ORDER BY id"),
        (std::vector<std::string>{"i:1", "i:0", "i:0", "i:0", "i:0"}));
    // The token has no expiry, so no refresh request, which would rightly carry the secret, is
    // among these.
    for (const RecordedRequest& request : m_google.requests())
        EXPECT_EQ(request.body.find("the-secret"), std::string::npos) << request.target;
    EXPECT_EQ(m_google.items().back().content, "pdf");
}

TEST_F(GdriveCommands, WithoutAConnectionEveryRowSaysSoAndNothingIsSent) {
    add_report("2024-01-01", "a.xlsx", "x");
    add_report("2024-01-02", "b.xlsx", "x");
    EXPECT_EQ(m_harness.ok("gdrive_sync_pending"),
              json::parse(
                  R"([{"date":"2024-01-01","error":"Not connected to Google Drive","success":false},
                  {"date":"2024-01-02","error":"Not connected to Google Drive","success":false}])"));
    EXPECT_TRUE(m_google.requests().empty());
    // With every row marked there is nothing to report, so the answer is empty although there is
    // still no connection.
    db::execute(m_harness.pool(), "UPDATE reports SET uploaded_to_drive = 1");
    EXPECT_EQ(m_harness.ok("gdrive_sync_pending"), json::array());
}

TEST_F(GdriveCommands, AnExpiredTokenIsRefreshedAndSavedBeforeTheUpload) {
    // The token has 30 seconds left and is refreshed all the same, so the service renews it
    // somewhat before it runs out.
    connect(R"({"access_token":"old","refresh_token":"the-refresh","expiry_date":)" +
            std::to_string(now_seconds() + 30) + "}");
    add_report("2024-01-01", "a.xlsx", "x");
    // The answer holds no refresh token, so saving it as it stands would lose the stored one.
    m_google.answer_token_with(200, R"({"access_token":"fresh-access","expires_in":3600})");
    EXPECT_EQ(m_harness.ok("gdrive_sync_pending")[0]["success"], true);

    const std::vector<RecordedRequest> requests = m_google.requests();
    EXPECT_EQ(requests[0].target, "/token");
    EXPECT_EQ(requests[0].authorization, "");
    EXPECT_EQ(requests[0].body,
              "client_id=the-client&client_secret=the-secret&refresh_token=the-refresh&grant_type="
              "refresh_token");
    // The first Drive request already uses the new token.
    EXPECT_EQ(requests[1].authorization, "Bearer fresh-access");
    const OAuthToken saved = oauth_token_from_json(file_text(credentials() / "token.json"));
    EXPECT_EQ(saved.access_token, "fresh-access");
    EXPECT_EQ(saved.refresh_token, "the-refresh") << "the stored refresh token is kept";
    EXPECT_NEAR(static_cast<double>(*saved.expiry_date), static_cast<double>(now_seconds() + 3600),
                5);
    // Taken after the last command, as the lock is held until the test ends.
    MutexLock lock(service().mutex);
    EXPECT_EQ(service().token->access_token, "fresh-access");
}

TEST_F(GdriveCommands, ARevokedGrantDisconnectsAndKeepsTheClient) {
    // An expiry of 1 is one second into 1970, long past, so the sync has to refresh first.
    connect(R"({"access_token":"old","refresh_token":"r","expiry_date":1})");
    db::execute(m_harness.pool(), "UPDATE settings SET google_drive_connected = 1");
    add_report("2024-01-01", "a.xlsx", "x");
    add_report("2024-01-02", "b.xlsx", "x");
    const std::string body =
        R"({"error":"invalid_grant","error_description":"Token has been revoked."})";
    m_google.answer_token_with(400, body);
    // The first row meets the refusal and drops the token. The second then finds no connection, so
    // it makes no refresh attempt of its own.
    EXPECT_EQ(m_harness.ok("gdrive_sync_pending"),
              json::array({{{"date", "2024-01-01"},
                            {"error", "Token refresh failed: " + body},
                            {"success", false}},
                           {{"date", "2024-01-02"},
                            {"error", "Not connected to Google Drive"},
                            {"success", false}}}));
    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(false));
    EXPECT_FALSE(fs::exists(credentials() / "token.json"));
    EXPECT_EQ(flag(), "i:0");
    m_harness.ok("gdrive_get_auth_url");

    // Any other refusal keeps the token for a later try.
    connect(R"({"access_token":"old","refresh_token":"r","expiry_date":1})");
    // Both rows are still waiting from the first half, so the sync has work and tries the refresh
    // again.
    m_google.answer_token_with(500, "later");
    EXPECT_EQ(m_harness.ok("gdrive_sync_pending")[0]["error"], "Token refresh failed: later");
    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(true));
}

TEST_F(GdriveCommands, AStalledDriveHitsTheTimeOutWhileTheStatusAnswersAtOnce) {
    // Shortened so that the test waits about a second, and set before the sync starts.
    service().endpoints.stall_timeout = 1s;
    connect(R"({"access_token":"drive-access"})");
    add_report("2024-01-01", "a.xlsx", "x");
    m_google.stall_drive();
    const auto started = std::chrono::steady_clock::now();
    auto sync = std::async(std::launch::async, [&] { return m_harness.ok("gdrive_sync_pending"); });
    while (m_google.requests().empty()) std::this_thread::sleep_for(5ms);
    // The fake has recorded a request by now, so the sync is in the middle of a call. The status
    // must not wait for it, which means the service cannot hold its lock across network traffic.
    EXPECT_EQ(m_harness.ok("gdrive_is_connected"), json(true));
    // A wait of zero seconds only polls. Had the status call been blocked until the time-out, the
    // sync could be finished here.
    EXPECT_EQ(sync.wait_for(0s), std::future_status::timeout) << "the upload is still waiting";
    const json answer = sync.get();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // This is libcurl's own text for a timed-out transfer.
    EXPECT_EQ(answer[0]["error"], "Timeout was reached");
    // The row keeps waiting, so a later sync can try it again.
    EXPECT_EQ(testing::value_of(m_harness.pool(), "SELECT uploaded_to_drive FROM reports"), "i:0");
}

}  // namespace
}  // namespace tillora
