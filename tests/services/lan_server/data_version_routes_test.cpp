// The change counters as a client terminal reads them: a write that another terminal makes
// through the routes moves the counters that the server's own pages and every other terminal see.

#include <set>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

// Tells which change counters a request moves by reading them through the route before and after
// it.
class DataVersionRoutes : public LanRouteTest {
  protected:
    // The names of the counters that moved while the request ran; it must answer 200.
    std::set<std::string> moved_by(const std::string& method, const std::string& path,
                                   const std::string& body) {
        const json before = ok("GET", "/api/data/versions");
        ok(method, path, body);
        const json after = ok("GET", "/api/data/versions");
        // The route and the server terminal's own command must report equal counters, so every use
        // of this helper also checks that the two views agree.
        EXPECT_EQ(after, harness.ok("data_versions")) << path;
        std::set<std::string> moved;
        for (const auto& [name, version] : after.items()) {
            // at() throws on an unknown name, so a counter that first appears after the request
            // fails the test instead of counting as moved.
            if (before.at(name) != version) moved.insert(name);
        }
        return moved;
    }
};

TEST_F(DataVersionRoutes, WritesOfAnotherTerminalMoveTheCountersOfWhatTheyChanged) {
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        std::set<std::string> moved;  // at least these
    };
    // The cases share one database and run in order: the first creates the product that the stock
    // and order cases address as item 1, so it must stay ahead of them.
    const std::vector<Case> cases = {
        {"POST",
         "/api/items",
         R"({"name":"Flour","cost_price":2,"low_stock_threshold":3})",
         {"catalogue"}},
        {"POST", "/api/stock/1/adjust", R"({"quantity":10})", {"stock"}},
        {"POST",
         "/api/orders",
         R"({"date":"2026-03-01","items":[{"item_id":1,"quantity":2,"selling_price":3}]})",
         {"orders", "stock"}},
        {"POST", "/api/customers", R"({"name":"Amna","phone":"03001234567"})", {"customers"}},
        {"GET", "/api/items", "", {}},
    };
    for (const Case& c : cases) {
        const std::set<std::string> moved = moved_by(c.method, c.path, c.body);
        for (const std::string& name : c.moved) {
            EXPECT_TRUE(moved.contains(name)) << c.path << " left " << name << " as it was";
        }
        // A write may move more counters than its case lists, but the plain read, which lists
        // none, must leave them all alone.
        if (c.moved.empty()) {
            EXPECT_EQ(moved, std::set<std::string>{}) << c.path;
        }
    }
}

TEST_F(DataVersionRoutes, TheLowStockHeadIsTheTerminalsOwnCutToItsLimit) {
    for (const char* name : {"Eggs", "Milk", "Jam"}) {
        ok("POST", "/api/items",
           std::string(R"({"name":")") + name + R"(","low_stock_threshold":5})");
    }
    // The three products have ids 1 to 3, so their quantities become 3, 2 and 1, all under the
    // threshold of 5.
    sql("UPDATE stock SET current_quantity = 4 - item_id");
    for (const std::int64_t limit : {0, 2, 5}) {
        EXPECT_EQ(ok("GET", "/api/stock/low/head/" + std::to_string(limit)),
                  harness.ok("inventory_get_low_stock_head", {{"limit", limit}}))
            << limit;
    }
    // The count gives all three low products, even under a limit of 2.
    EXPECT_EQ(ok("GET", "/api/stock/low/head/2")["count"], 3);
    EXPECT_EQ(request("GET", "/api/stock/low/head/two").status, 400);
}

}  // namespace
}  // namespace tillora::testing
