/*
 * Starts the harness's LAN server and sends it requests that carry the pairing key. Single
 * requests open a client each, while a paired client keeps one connection for many. Answers become
 * JSON values, which the case tables compare whole or key by key. SQL helpers reach the same
 * harness's database directly, without the server.
 */
#include "services/lan_server/route_fixture.h"

#include "db/query.h"
#include "support/sqlite_inspect.h"

namespace tillora::testing {

// Parsing runs with exceptions off and marks bad text as discarded, so plain-text refusals can be
// compared with a JSON string.
json RouteAnswer::value() const {
    json parsed = json::parse(body, nullptr, false);
    return parsed.is_discarded() ? json(body) : parsed;
}

PairedClient::PairedClient(int port, const std::string& key)
    : m_http("127.0.0.1", port), m_headers{{"Authorization", "Bearer " + key}} {
    m_http.set_keep_alive(true);
    // A body's write would otherwise wait for the server's delayed acknowledgement of the headers.
    m_http.set_tcp_nodelay(true);
    m_http.set_connection_timeout(std::chrono::seconds(2));
    m_http.set_read_timeout(std::chrono::seconds(30));
}

httplib::Result PairedClient::get(const std::string& path) { return m_http.Get(path, m_headers); }

httplib::Result PairedClient::post(const std::string& path, const std::string& body) {
    return m_http.Post(path, m_headers, body, "application/json");
}

httplib::Result PairedClient::patch(const std::string& path, const std::string& body) {
    return m_http.Patch(path, m_headers, body, "application/json");
}

// The server must be running before its port can be asked for. A failed start ends the set-up at
// once.
void LanRouteTest::SetUp() {
    ASSERT_FALSE(harness.start_lan_server().empty());
    port = harness.ok("server_status")["port"].get<int>();
    key = harness.lan_key();
}

// Uses a client of its own and only reads `port` and `key`, so several threads of one test may
// call it together.
RouteAnswer LanRouteTest::request(const std::string& method, const std::string& path,
                                  const std::string& body) const {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(30));
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.set_header("Authorization", "Bearer " + key);
    if (!body.empty()) {
        request.body = body;
        request.set_header("Content-Type", "application/json");
    }
    auto answer = client.send(request);
    // Status 0 matches no HTTP status, so a lost connection fails the caller's status check.
    if (!answer) return RouteAnswer{0, "no answer"};
    return RouteAnswer{answer->status, answer->body};
}

json LanRouteTest::ok(const std::string& method, const std::string& path,
                      const std::string& body) const {
    const RouteAnswer answer = request(method, path, body);
    // A wrong status is recorded but does not stop the test; the caller still gets the body's
    // value.
    EXPECT_EQ(answer.status, 200) << method << " " << path << " " << body << ": " << answer.body;
    return answer.value();
}

void LanRouteTest::expect_cases(const std::vector<RouteCase>& cases) const {
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
        const RouteAnswer answer = request(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        const json value = answer.value();
        if (!c.fragment) {
            EXPECT_EQ(value, c.expected);
            continue;
        }
        // A fragment needs an object; anything else ends the whole table here, and later cases are
        // not sent.
        ASSERT_TRUE(value.is_object()) << answer.body;
        for (const auto& [name, expected] : c.expected.items()) {
            EXPECT_EQ(value.value(name, json("<absent>")), expected) << name;
        }
    }
}

void LanRouteTest::sql(const std::string& statement) {
    auto connection = harness.pool().acquire();
    db::execute(*connection, statement);
}

std::string LanRouteTest::value(const std::string& query) {
    return value_of(harness.pool(), query);
}

}  // namespace tillora::testing
