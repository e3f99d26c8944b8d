/*
 * Checks the LAN routes that adjust and list stock, both by their answers and by the stock and
 * production tables behind them. SetUp creates one product, Flour, whose id the tests put into
 * paths and SQL. An adjustment changes the stock level and adds a production row, so the tests
 * read both.
 */
#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

class StockRoutes : public LanRouteTest {
  protected:
    void SetUp() override {
        // The base set-up must run first, since the request below needs the server it prepares.
        LanRouteTest::SetUp();
        id = ok("POST", "/api/items",
                R"({"name":"Flour","cost_price":2.5,"low_stock_threshold":3})")["id"]
                 .dump();
    }
    std::string stock() {
        return value("SELECT current_quantity FROM stock WHERE item_id = " + id);
    }
    // The highest id is the newest row, so this reads what the latest adjustment recorded.
    std::string last_entry(const std::string& column) {
        return value("SELECT " + column + " FROM production ORDER BY id DESC LIMIT 1");
    }
    std::string id;
};

TEST_F(StockRoutes, AnAdjustmentStopsAtZeroAndRecordsTheSignedQuantity) {
    struct Case {
        const char* method;
        const char* path;  // with {} for the id
        const char* body;
        const char* stock;
        const char* quantity;
        const char* total_cost;
        const char* notes;
    };
    // Each case starts from the stock the one before left. Adding 3 costs 3 * 2.5 = 7.5. Taking 5
    // from 3 stops at 0, yet the row keeps -5 and a cost of 12.5. The text "4" counts as 0. An
    // empty note is kept, while a missing or null one becomes the default.
    const std::vector<Case> cases = {
        {"POST", "/api/stock/{}/adjust", R"({"quantity":3})", "r:3", "r:3", "r:7.5",
         "t:Stock adjustment"},
        {"PATCH", "/api/items/{}/stock", R"({"quantity":-5,"notes":""})", "r:0", "r:-5", "r:12.5",
         "t:"},
        {"POST", "/api/stock/{}/adjust", R"({"quantity":"4","notes":null})", "r:0", "r:0", "r:0",
         "t:Stock adjustment"},
        {"PATCH", "/api/items/{}/stock", R"({"quantity":4,"notes":"count"})", "r:4", "r:4", "r:10",
         "t:count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.body);
        // Set back for every case, so that a new time can only come from that case's request.
        sql("UPDATE stock SET last_updated = '2020-01-01 00:00:00'");
        std::string path = c.path;
        path.replace(path.find("{}"), 2, id);
        EXPECT_EQ(ok(c.method, path, c.body), json({{"success", true}}));
        EXPECT_EQ(stock(), c.stock);
        EXPECT_EQ(last_entry("quantity"), c.quantity);
        EXPECT_EQ(last_entry("total_cost"), c.total_cost);
        EXPECT_EQ(last_entry("notes"), c.notes);
        // The case that moves nothing makes no claim about the time.
        if (std::string(c.quantity) != "r:0") {
            EXPECT_NE(value("SELECT last_updated FROM stock"), "t:2020-01-01 00:00:00");
        }
    }
    EXPECT_EQ(ok("GET", "/api/stock/" + id)["current_quantity"], 4.0);
}

TEST_F(StockRoutes, AnUnknownProductChangesNothingAndListsKeepToActiveProducts) {
    // An unknown product is answered as a success but adds no production row and no stock row; the
    // one counted is Flour's.
    EXPECT_EQ(ok("POST", "/api/stock/999/adjust", R"({"quantity":4})"), json({{"success", true}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM production"), "i:0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM stock"), "i:1");
    // Without its stock row, an adjustment of -4 creates the row again, at 0 and not below.
    sql("DELETE FROM stock");
    EXPECT_EQ(ok("POST", "/api/stock/" + id + "/adjust", R"({"quantity":-4})"),
              json({{"success", true}}));
    EXPECT_EQ(stock(), "r:0");
    const std::string none = ok("POST", "/api/items", R"({"name":"None"})")["id"].dump();
    // With no threshold a product cannot count as low, so "None" is missing from the low list
    // below while Flour, at 0 against 3, is in it.
    sql("UPDATE items SET low_stock_threshold = NULL WHERE id = " + none);
    const std::string gone = ok("POST", "/api/items", R"({"name":"Gone"})")["id"].dump();
    // Deleting keeps the product readable by id as inactive, but takes it off both lists.
    ok("DELETE", "/api/items/" + gone);
    const auto names = [this](const std::string& path) {
        std::vector<std::string> found;
        for (const json& row : ok("GET", path)) found.push_back(row["name"]);
        return found;
    };
    EXPECT_EQ(names("/api/stock"), (std::vector<std::string>{"Flour", "None"}));
    EXPECT_EQ(names("/api/stock/low"), (std::vector<std::string>{"Flour"}));
    EXPECT_EQ(ok("GET", "/api/stock/" + gone)["status"], "inactive");
    EXPECT_EQ(ok("GET", "/api/stock/12345"), nullptr);
}

// A client till reads the stock levels as its own terminal's command does: by category, then
// name, each with the time of its last change.
TEST_F(StockRoutes, AClientReadsTheStockLevelsAsItsOwnTerminalsCommandDoes) {
    ok("POST", "/api/items", R"({"name":"Apple","category":"Tins"})");
    ok("POST", "/api/items", R"({"name":"Zest","category":"Baking"})");
    ok("PATCH", "/api/items/" + id + "/stock", R"({"quantity":4})");
    const json levels = ok("GET", "/api/stock");
    std::vector<std::string> names;
    for (const json& row : levels) names.push_back(row["name"]);
    // By name alone the order would be the exact reverse, so this shows that the category is
    // compared first.
    EXPECT_EQ(names, (std::vector<std::string>{"Zest", "Flour", "Apple"}));
    EXPECT_EQ(levels[1]["current_quantity"], 4.0);
    EXPECT_TRUE(levels[1]["last_updated"].is_string());
    // Compares whole rows, so a field that differs between the route and the command fails too.
    EXPECT_EQ(levels, harness.ok("inventory_get_all"));
}

}  // namespace
}  // namespace tillora::testing
