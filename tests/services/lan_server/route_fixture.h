#pragma once
// A terminal whose LAN server runs on a free loopback port, with a paired client, for the route
// tests: requests by method and path, the database at hand for set-up and checks, and tables of
// cases that print the failing one. The load tests give each of their client tills a
// PairedClient of its own.

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "support/app_harness.h"
#include "util/json_writer.h"

namespace tillora::testing {

struct RouteAnswer {
    int status = 0;
    std::string body;
    json value() const;  // the body parsed, or a string holding the text when it is not JSON
};

// One request and what it must answer: `expected` is compared whole, or, with `fragment`, only
// its keys are (each must be in the answer with that value).
struct RouteCase {
    std::string method;
    std::string path;
    std::string body;  // JSON text; empty sends none
    int status = 200;
    json expected;
    bool fragment = false;
};

// One client till's keep-alive connection to a LAN server on loopback, sending the pairing key with
// every request. Not shared between threads: each till thread makes its own.
class PairedClient {
  public:
    PairedClient(int port, const std::string& key);

    httplib::Result get(const std::string& path);
    httplib::Result post(const std::string& path, const std::string& body);
    httplib::Result patch(const std::string& path, const std::string& body);
    // Whether the result is an answer with status 200.
    static bool ok(const httplib::Result& result) { return result && result->status == 200; }

  private:
    httplib::Client m_http;
    httplib::Headers m_headers;
};

class LanRouteTest : public ::testing::Test {
  protected:
    void SetUp() override;

    RouteAnswer request(const std::string& method, const std::string& path,
                        const std::string& body = "") const;
    // The answer's JSON of a request that must answer 200.
    json ok(const std::string& method, const std::string& path, const std::string& body = "") const;

    void expect_cases(const std::vector<RouteCase>& cases) const;

    PairedClient paired_client() const { return PairedClient(port, key); }

    // Runs SQL on the terminal's own database.
    void sql(const std::string& statement);
    // The rendered value of a one-row, one-column query ("i:5", "r:0.5", "t:x", "null").
    std::string value(const std::string& query);

    AppHarness harness;
    int port = 0;
    std::string key;
};

}  // namespace tillora::testing
