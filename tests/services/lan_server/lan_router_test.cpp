// The router's table: a method and path given twice stops the start, and paths that match the
// same requests share their methods whatever their captures are called.

#include "services/lan_server/lan_router.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tillora {
namespace {

// Fills the handler field of an entry and nothing more: the tests here ask match() for a route and
// never run what it finds.
LanAnswer answers_nothing(const LanRequest&) { return {}; }

LanRouteEntry entry(std::string_view method, std::string_view path) {
    return {method, path, answers_nothing};
}

// The refusal of building a router over `table`, or "" when it builds.
std::string refusal_of(const std::vector<LanRouteEntry>& table) {
    // Only std::logic_error counts as a refusal, so an exception of another kind escapes and fails
    // the test instead of being compared as text.
    try {
        LanRouter router(table);
    } catch (const std::logic_error& error) {
        return error.what();
    }
    return "";
}

TEST(LanRouter, RefusesAMethodAndPathGivenTwice) {
    struct Case {
        const char* what;
        std::vector<LanRouteEntry> table;
        const char* refusal;
    };
    // The refusal names the later entry's path and adds the first one only when the spelling
    // differs, as with {pin} after {id}. The last three tables are near misses that must build:
    // another method, a literal beside a capture, and one more segment.
    const Case cases[] = {
        {"the same method and path",
         {entry("GET", "/api/items/{id}"), entry("GET", "/api/items/{id}")},
         "The LAN route GET /api/items/{id} is registered twice"},
        {"a repeat further down",
         {entry("GET", "/api/items"), entry("POST", "/api/taxes"), entry("GET", "/api/items")},
         "The LAN route GET /api/items is registered twice"},
        {"a capture under another name",
         {entry("PUT", "/api/pins/{id}"), entry("PUT", "/api/pins/{pin}")},
         "The LAN route PUT /api/pins/{pin} is registered twice (first as /api/pins/{id})"},
        {"another method on the path",
         {entry("GET", "/api/items"), entry("POST", "/api/items")},
         ""},
        {"a literal where the other captures",
         {entry("GET", "/api/items/{id}"), entry("GET", "/api/items/active")},
         ""},
        {"a longer path",
         {entry("GET", "/api/items/{id}"), entry("GET", "/api/items/{id}/image")},
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal_of(c.table), c.refusal) << c.what;
}

TEST(LanRouter, TheServersTableNamesEachMethodAndPathOnce) {
    EXPECT_EQ(refusal_of(lan_route_table()), "");
}

TEST(LanRouter, PathsOfOneShapeShareTheirMethods) {
    // The route found is compared by address with &table[1], so the router points into this
    // vector, which has to outlive it.
    const std::vector<LanRouteEntry> table = {entry("GET", "/api/pins/{id}"),
                                              entry("PUT", "/api/pins/{pin}")};
    const LanRouter router(table);
    const RouteMatch put = router.match("PUT", "/api/pins/7");
    ASSERT_EQ(put.outcome, RouteMatch::Outcome::found);
    EXPECT_EQ(put.route, &table[1]);
    EXPECT_EQ(put.captures, std::vector<std::string>{"7"});
    // The path fits but no entry has DELETE, so the outcome is no_method, and `allow` joins the
    // methods of both spellings, {id} and {pin}.
    const RouteMatch del = router.match("DELETE", "/api/pins/7");
    EXPECT_EQ(del.outcome, RouteMatch::Outcome::no_method);
    EXPECT_EQ(del.allow, "GET,PUT");
}

}  // namespace
}  // namespace tillora
