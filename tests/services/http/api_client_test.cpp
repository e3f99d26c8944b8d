/*
 * Runs ApiClient against small local HTTP servers and checks both directions: the request as the
 * server recorded it, and the JSON value or CommandError the caller gets. Failures fall into three
 * groups told apart by their text: no answer at all is a network error, a status outside success
 * gives the peer's reason or the status line, and a body that cannot be read is a JSON parse
 * error. Most tests make their own server with one fixed answer, so they share no state.
 */
#include "services/http/api_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "support/fake_http_server.h"
#include "util/command_error.h"

namespace tillora {
namespace {

using testing::answer_with;
using testing::FakeHttpServer;

// Turns the outcome of a request into text that can be compared. A request that succeeds gives
// "(no error)", which matches none of the expected messages, so an unexpected success fails the
// test too.
std::string error_of(const ApiClient& client, HttpMethod method, std::string_view path,
                     const json* body = nullptr) {
    try {
        client.request(method, path, body);
    } catch (const CommandError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(ApiClient, JoinsBaseUrlAndPathWithOneSlash) {
    FakeHttpServer server(answer_with(200, "[]"));
    // All trailing slashes of the base go, not just one, and base_url() already shows the trimmed
    // form.
    for (const char* suffix : {"", "/", "///"}) {
        ApiClient client(server.url() + suffix);
        EXPECT_EQ(client.base_url(), server.url()) << suffix;
        EXPECT_EQ(client.get("/api/items"), json::array()) << suffix;
        EXPECT_EQ(server.requests().back().target, "/api/items") << suffix;
    }
}

TEST(ApiClient, SendsBodiesOnlyWithTheWritingMethods) {
    FakeHttpServer server(answer_with(200, R"({"success":true})"));
    ApiClient client(server.url());
    const json body = {{"name", "Cakes"}, {"rate", 2.5}};
    struct Case {
        HttpMethod method;
        const char* name;
        bool has_body;
    };
    // GET and DELETE are called with a null body pointer; the other three send the same object.
    const Case cases[] = {{HttpMethod::get, "GET", false},
                          {HttpMethod::del, "DELETE", false},
                          {HttpMethod::post, "POST", true},
                          {HttpMethod::put, "PUT", true},
                          {HttpMethod::patch, "PATCH", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(client.request(c.method, "/api/x", c.has_body ? &body : nullptr),
                  json({{"success", true}}))
            << c.name;
        const auto request = server.requests().back();
        EXPECT_EQ(request.method, c.name);
        EXPECT_EQ(request.body, c.has_body ? R"({"name":"Cakes","rate":2.5})" : "") << c.name;
        // Without a body there must be no Content-Type either; the server records a missing header
        // as an empty text.
        EXPECT_EQ(request.content_type, c.has_body ? "application/json" : "") << c.name;
        EXPECT_EQ(request.authorization, "") << c.name;
    }
}

TEST(ApiClient, CarriesTheBearerKeyWhenGiven) {
    FakeHttpServer server(answer_with(200, "1"));
    ApiClient client(server.url(), {.bearer_key = "k3y", .max_body_bytes = std::nullopt});
    EXPECT_EQ(client.get("/api/pins/count"), json(1));
    EXPECT_EQ(server.requests().back().authorization, "Bearer k3y");
}

// A large answer may cross compressed: only gzip is asked for (the server's brotli is slow), and
// the value read is the one sent; without the option nothing is asked for.
TEST(ApiClient, AsksForAGzipAnswerOnlyWhenToldAndReadsItWhole) {
    json rows = json::array();
    for (int i = 0; i < 20'000; ++i) rows.push_back({{"id", i}, {"item_name", "Bread"}});
    std::mutex mutex;
    std::string asked = "(no request)";
    FakeHttpServer server([&](const httplib::Request& request, httplib::Response& response) {
        // The handler runs on a thread of the server while the test's thread waits in get, so both
        // sides lock around the shared text.
        std::lock_guard lock(mutex);
        asked = request.get_header_value("Accept-Encoding");
        response.set_content(rows.dump(), "application/json");
    });
    const struct {
        AnswerEncoding encoding;
        const char* asked;
    } cases[] = {{AnswerEncoding::identity, ""}, {AnswerEncoding::gzip, "gzip"}};
    for (const auto& [encoding, expected] : cases) {
        ApiClientOptions options;
        options.answer_encoding = encoding;
        // Comparing all 20,000 rows shows that a compressed answer was unpacked to its end.
        EXPECT_EQ(ApiClient(server.url(), options).get("/api/reports/data/2024-05-17"), rows);
        // Locked only after get has returned: held during the request, the mutex would block the
        // handler and no answer could come.
        std::lock_guard lock(mutex);
        EXPECT_EQ(asked, expected);
    }
}

TEST(ApiClient, AnswersTheParsedValueWhateverItsType) {
    // A bare null, boolean, number or text is a complete JSON document, and white space around a
    // value is allowed.
    for (const char* body : {"null", "true", "42", R"("text")", R"({"a":[1,2]})", "  [ ]  "}) {
        FakeHttpServer server(answer_with(200, body));
        EXPECT_EQ(ApiClient(server.url()).get("/api/x"), json::parse(body)) << body;
    }
}

TEST(ApiClient, GivesAPeersRefusalReasonElseTheStatusLine) {
    struct Case {
        int status;
        const char* body;
        const char* error;
    };
    const char* reason = R"({"error":"the server's own words"})";
    // The peer's own words are used only for a 4xx answer whose body is an object with a text
    // "error" as its single member. The extra "detail", the number 7 and the plain text fall back
    // to the status line, and 1xx, 3xx and 5xx answers do so even with a well-formed reason.
    // Statuses 199 and 599 have no standard phrase, hence the placeholder.
    const Case cases[] = {
        {404, reason, "the server's own words"},
        {401, reason, "the server's own words"},
        {400, R"({"error":"Insufficient stock for Milk. Available: 2"})",
         "Insufficient stock for Milk. Available: 2"},
        {404, "not found", "Server error: 404 Not Found"},
        {400, R"({"error":"x","detail":1})", "Server error: 400 Bad Request"},
        {400, R"({"error":7})", "Server error: 400 Bad Request"},
        {500, reason, "Server error: 500 Internal Server Error"},
        {301, reason, "Server error: 301 Moved Permanently"},
        {599, reason, "Server error: 599 <unknown status code>"},
        {199, reason, "Server error: 199 <unknown status code>"},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(answer_with(c.status, c.body));
        EXPECT_EQ(error_of(ApiClient(server.url()), HttpMethod::get, "/api/x"), c.error)
            << c.status << " " << c.body;
    }
}

TEST(ApiClient, RefusesBodiesThatAreNotJson) {
    const int statuses[] = {200, 204, 201};
    for (int status : statuses) {
        // An empty text is not a JSON value, so a success status does not help: even a 204, which
        // carries no body by definition, ends as a parse error.
        FakeHttpServer server(answer_with(status, ""));
        EXPECT_EQ(error_of(ApiClient(server.url()), HttpMethod::del, "/api/x"),
                  "JSON parse error: error decoding response body")
            << status;
    }
    FakeHttpServer html(answer_with(200, "<html>hello</html>", "text/html"));
    EXPECT_EQ(error_of(ApiClient(html.url()), HttpMethod::get, "/api/x"),
              "JSON parse error: error decoding response body");
}

TEST(ApiClient, RefusesAnAnswerNestedTooDeeply) {
    // The body is well-formed, 100,000 arrays inside each other, so the depth limit is the only
    // reason to refuse it. A parser that recursed without a limit could exhaust the stack here.
    FakeHttpServer server(answer_with(200, std::string(100'000, '[') + std::string(100'000, ']')));
    EXPECT_EQ(error_of(ApiClient(server.url()), HttpMethod::get, "/api/x"),
              "JSON parse error: error decoding response body: JSON nested deeper than 256 levels");
}

TEST(ApiClient, ReportsAnUnreachableServerAsANetworkError) {
    std::string url;
    {
        // The server lives only in this inner block. Afterwards its address is still known but
        // nothing listens there, so the connection is refused.
        FakeHttpServer stopped(answer_with(200, "{}"));
        url = stopped.url();
    }
    EXPECT_EQ(error_of(ApiClient(url), HttpMethod::get, "/api/items"),
              "Network error: error sending request for url (" + url + "/api/items)");
}

TEST(ApiClient, GivesUpAfterItsTimeOut) {
    FakeHttpServer slow([](const httplib::Request&, httplib::Response& response) {
        // The answer takes 600 ms, the client may wait 100 ms, and the test allows 500 ms. Staying
        // under that bound shows that the client gave up by itself instead of waiting for the
        // answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        response.set_content("{}", "application/json");
    });
    ApiClient client(slow.url(), {.timeout = std::chrono::milliseconds(100),
                                  .bearer_key = std::nullopt,
                                  .max_body_bytes = std::nullopt});
    // A steady clock is not moved by changes to the system time, which could otherwise falsify the
    // measured span.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(client, HttpMethod::get, "/api/x"),
              "Network error: error sending request for url (" + slow.url() + "/api/x)");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

TEST(ApiClient, UsesOnlyHttpAndHttps) {
    // Joined with the path, the second base names a local file, which must not be read as if it
    // were a server's answer.
    for (const char* base : {"ftp://127.0.0.1:1", "file:///etc", "gopher://127.0.0.1"}) {
        const std::string error = error_of(ApiClient(base), HttpMethod::get, "/passwd");
        // Only the start is compared, so the rest of the message may differ between schemes.
        EXPECT_TRUE(error.starts_with("Network error: ")) << base << ": " << error;
    }
}

TEST(ApiClient, FollowsNoRedirect) {
    FakeHttpServer target(answer_with(200, R"({"moved":true})"));
    // The redirect leads to a working server: a client that followed it would get a valid 200
    // answer, and the target would have recorded a request.
    FakeHttpServer redirecting([&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(target.url() + "/api/x", 302);
    });
    EXPECT_EQ(error_of(ApiClient(redirecting.url()), HttpMethod::get, "/api/x"),
              "Server error: 302 Found");
    EXPECT_TRUE(target.requests().empty());
}

}  // namespace
}  // namespace tillora
