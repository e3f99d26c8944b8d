/*
 * Checks how a health answer is turned into JSON, using fake HTTP servers that give chosen
 * answers. probe_server asks one path and reports success with name and version, or an error.
 * check_server_health tries "/api/health" and then "/health", and joins both errors when neither
 * path gives a valid answer.
 */
#include "services/terminal/server_health.h"

#include <gtest/gtest.h>

#include "support/fake_http_server.h"

namespace tillora {
namespace {

using std::chrono::milliseconds;
using testing::FakeHttpServer;

constexpr milliseconds k_timeout{2000};

// A server whose "/api/health" and "/health" answer the given status and body.
FakeHttpServer::Handler health_answers(int primary_status, std::string primary, int fallback_status,
                                       std::string fallback) {
    // Captures by copy because the handler is called after this function has returned and its
    // parameters are gone.
    return [=](const httplib::Request& request, httplib::Response& response) {
        const bool is_primary = request.path == "/api/health";
        response.status = is_primary ? primary_status : fallback_status;
        response.set_content(is_primary ? primary : fallback, "application/json");
    };
}

TEST(ServerHealth, OnlyAnObjectWithStatusOkIsAServer) {
    struct Case {
        int status;
        const char* body;
        json expected;
    };
    const json invalid = {{"success", false}, {"error", "Invalid response"}};
    // A serverName that is present wins over server even when it is null, and HTTP status 500 does
    // not matter when the body says ok. The match on "ok" is exact, so "OK", true and an array
    // around a good object are all invalid.
    const Case cases[] = {
        {200,
         R"({"status":"ok","serverName":"Till 1","server":"x","version":"2.0.0"})",
         {{"success", true}, {"serverName", "Till 1"}, {"version", "2.0.0"}}},
        {200,
         R"({"status":"ok","server":"Main"})",
         {{"success", true}, {"serverName", "Main"}, {"version", nullptr}}},
        {200,
         R"({"status":"ok","serverName":null,"server":"Main"})",
         {{"success", true}, {"serverName", nullptr}, {"version", nullptr}}},
        {500,
         R"({"status":"ok"})",
         {{"success", true}, {"serverName", nullptr}, {"version", nullptr}}},
        {200, R"({"status":"OK"})", invalid},
        {200, R"({"status":true})", invalid},
        {200, R"([{"status":"ok"}])", invalid},
        {200, "<html>ok</html>", invalid},
        {200, "", invalid},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(testing::answer_with(c.status, c.body));
        // The extra slashes must be trimmed from the base address; otherwise the request would go
        // to "////api/health" and the check of the target below would fail.
        EXPECT_EQ(probe_server(server.url() + "///", "/api/health", k_timeout), c.expected)
            << c.body;
        EXPECT_EQ(server.requests().back().target, "/api/health") << c.body;
    }
}

TEST(ServerHealth, FallsBackToTheSecondPathOnlyWhenTheFirstFails) {
    FakeHttpServer fallback_only(
        health_answers(404, "not here", 200, R"({"status":"ok","serverName":"B"})"));
    EXPECT_EQ(check_server_health(fallback_only.url(), k_timeout)["serverName"], "B");
    // Both paths were asked, one request each, because the first answered 404 with text that is
    // not JSON.
    ASSERT_EQ(fallback_only.requests().size(), 2u);

    // The second path would answer "{}", which is no valid health answer, so the name "A" can only
    // come from the first.
    FakeHttpServer primary(health_answers(200, R"({"status":"ok","serverName":"A"})", 200, "{}"));
    EXPECT_EQ(check_server_health(primary.url(), k_timeout)["serverName"], "A");
    EXPECT_EQ(primary.requests().size(), 1u);
}

TEST(ServerHealth, AServerThatAnswersNeitherGivesBothReasons) {
    FakeHttpServer foreign(health_answers(200, "[]", 404, "nope"));
    // The message repeats the address as it was passed, with its slash. Both bodies are invalid,
    // so the 200 and the 404 give the same reason.
    const json foreign_answer = check_server_health(foreign.url() + "/", k_timeout);
    EXPECT_EQ(foreign_answer["success"], false);
    EXPECT_EQ(foreign_answer["error"], "Server not responding at " + foreign.url() +
                                           "/. Check if server is running and reachable.");
    EXPECT_EQ(foreign_answer["details"], json({{"primary_endpoint_error", "Invalid response"},
                                               {"fallback_endpoint_error", "Invalid response"}}));

    // No request can be made to this text, so both paths report a network error. Only the prefix
    // is compared, which leaves the rest of the message free to change.
    const json unusable = check_server_health("not a url", k_timeout);
    EXPECT_EQ(unusable["success"], false);
    EXPECT_TRUE(unusable["details"]["primary_endpoint_error"].get<std::string>().starts_with(
        "Network error: "));
    EXPECT_TRUE(unusable["details"]["fallback_endpoint_error"].get<std::string>().starts_with(
        "Network error: "));
}

TEST(ServerHealth, APeerIsReadWithinBoundsAndNeverFollowed) {
    struct Case {
        const char* what;
        FakeHttpServer::Handler handler;
        json server_name;  // null when the probe must fail
    };
    const std::string long_name(300, 'n');
    // 70 * 1024 is 71680 bytes, so the name alone is over the 65536 byte limit.
    const std::string huge_name(70 * 1024, 'h');
    testing::FakeHttpServer target(
        testing::answer_with(200, R"({"status":"ok","serverName":"x"})"));
    const Case cases[] = {
        {"a long name is cut to 100 characters",
         testing::answer_with(200, R"({"status":"ok","serverName":")" + long_name + R"("})"),
         std::string(100, 'n')},
        {"characters, not bytes",
         testing::answer_with(200, R"({"status":"ok","serverName":")" + std::string(99, 'a') +
                                       "\\u00e9bb" + R"("})"),
         std::string(99, 'a') + "\xC3\xA9"},
        {"an answer over 64 KiB is not read",
         testing::answer_with(200, R"({"status":"ok","serverName":")" + huge_name + R"("})"),
         nullptr},
        {"a redirect is not followed",
         [&](const httplib::Request&, httplib::Response& response) {
             // The target answers as a valid server, so following the redirect would turn the
             // expected failure into a success and leave a request in its list.
             response.set_redirect(target.url() + "/api/health");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(c.handler);
        const json answer = probe_server(server.url(), "/api/health", k_timeout);
        if (c.server_name.is_null()) {
            EXPECT_EQ(answer["success"], false) << c.what;
        } else {
            EXPECT_EQ(answer["serverName"], c.server_name) << c.what;
        }
    }
    EXPECT_TRUE(target.requests().empty());
}

}  // namespace
}  // namespace tillora
