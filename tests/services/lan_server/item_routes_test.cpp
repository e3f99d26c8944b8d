/*
 * Drives the product routes from creation to deactivation and checks both the answers and what the
 * database then holds. Products are made through the create route, and later requests address them
 * by the id it returns. Creating fills absent fields with fallbacks, updating writes the absent
 * ones as null, and deleting only changes the status. List order and price bounds are held against
 * the terminal's own commands and their shared table of cases.
 */
#include <fmt/format.h>

#include "services/lan_server/route_fixture.h"
#include "support/item_price_cases.h"

namespace tillora::testing {
namespace {

class ItemRoutes : public LanRouteTest {
  protected:
    // Gives the new id as text, ready to be joined to a path or an SQL statement.
    std::string create(const std::string& body) {
        return ok("POST", "/api/items", body)["id"].dump();
    }
};

TEST_F(ItemRoutes, AnEmptyBodyMakesAProductWithTheFallbacksOnce) {
    expect_cases({
        {"GET", "/api/items", "", 200, json::array()},
        {"GET", "/api/items/active", "", 200, json::array()},
        {"GET", "/api/items/1", "", 200, nullptr},
    });
    const json product = ok("POST", "/api/items", "{}");
    // The id and the two timestamps are copied from the answer itself, so their values are not
    // checked, but the set of fields must match exactly.
    EXPECT_EQ(product, json({{"barcode", nullptr},
                             {"category", "General"},
                             {"cost_price", 0.0},
                             {"created_at", product["created_at"]},
                             {"id", product["id"]},
                             {"image_path", nullptr},
                             {"low_stock_threshold", 10},
                             {"name", ""},
                             {"selling_price", 0.0},
                             {"status", "active"},
                             {"stock", 0.0},
                             {"unit_type", "piece"},
                             {"updated_at", product["updated_at"]}}));
    // The second empty object falls back to the same name as the first, which the unique
    // constraint refuses. In the next case neither the fractional 7.5 nor the quoted "12" is
    // taken, so the fallbacks 10 and 0 apply, while a threshold of -3 is stored as sent.
    expect_cases({
        {"POST",
         "/api/items",
         "{}",
         500,
         {{"error",
           "error returned from database: (code: 2067) UNIQUE constraint failed: "
           "items.name"}}},
        {"POST",
         "/api/items",
         R"({"name":"a","low_stock_threshold":7.5,"cost_price":"12"})",
         200,
         {{"low_stock_threshold", 10}, {"cost_price", 0.0}, {"barcode", nullptr}},
         true},
        {"POST",
         "/api/items",
         R"({"name":"b","low_stock_threshold":-3,"barcode":""})",
         200,
         {{"low_stock_threshold", -3}, {"barcode", nullptr}},
         true},
    });
    // One stock row for each of the three products created; the refused one left none.
    EXPECT_EQ(value("SELECT COUNT(*) FROM stock"), "i:3");
}

// A client till lists the catalogue in the order its own terminal does: by category, then name.
TEST_F(ItemRoutes, ListsComeInTheOrderOfTheTerminalsOwnCommands) {
    // Sent in an order that is neither the expected one nor sorted by name, so a list that ignores
    // the category shows up.
    for (const char* body :
         {R"({"name":"Apple","category":"Fruit"})", R"({"name":"Zebra Cake","category":"Bakery"})",
          R"({"name":"Bun","category":"Bakery"})", R"({"name":"Milk","category":"Dairy"})"}) {
        create(body);
    }
    // Milk's category falls between the other two, so it would stand in the middle of the active
    // list if it were not left out.
    sql("UPDATE items SET status = 'inactive' WHERE name = 'Milk'");
    const auto names = [](const json& rows) {
        std::vector<std::string> list;
        for (const json& row : rows) list.push_back(row["name"]);
        return list;
    };
    EXPECT_EQ(names(ok("GET", "/api/items")), names(harness.ok("items_get_all")));
    EXPECT_EQ(names(ok("GET", "/api/items/active")), names(harness.ok("items_get_active")));
    // The written-out list pins the order itself: Bakery before Fruit, and Bun before Zebra Cake
    // within Bakery. The comparisons above would also pass if route and command shared a wrong
    // order.
    EXPECT_EQ(names(ok("GET", "/api/items/active")),
              (std::vector<std::string>{"Bun", "Zebra Cake", "Apple"}));
}

TEST_F(ItemRoutes, UpdateWritesEveryColumnAndTheDatabaseRefusesAMissingUnit) {
    const std::string id =
        create(R"({"name":"Bread","category":"Bakery","barcode":"B1","image_path":"p.png"})");
    const std::string path = "/api/items/" + id;
    // An update replaces the whole row. Without a category it fails and Bread stays as it was;
    // with one, the barcode and image path it does not mention become null. A threshold written
    // 7.0 is not taken as a whole number and becomes null, where creating would use the fallback.
    // An id that no product has still answers success.
    expect_cases({
        {"PUT",
         path,
         R"({"name":"Bun","unit_type":"kg"})",
         500,
         {{"error",
           "error returned from database: (code: 1299) NOT NULL constraint failed: "
           "items.category"}}},
        {"GET", path, "", 200, {{"name", "Bread"}, {"barcode", "B1"}}, true},
        {"PUT",
         path,
         R"({"name":"Bun","category":"C","unit_type":"kg","low_stock_threshold":7.0})",
         200,
         {{"success", true}}},
        {"GET",
         path,
         "",
         200,
         {{"name", "Bun"},
          {"low_stock_threshold", nullptr},
          {"barcode", nullptr},
          {"image_path", nullptr}},
         true},
        {"PUT", "/api/items/999", R"({"category":"C","unit_type":"kg"})", 200, {{"success", true}}},
        {"PUT", "/api/items/abc", "{}", 400, "Invalid URL: Cannot parse a path segment"},
    });
}

// The items commands' table, sent by a peer to the create and the update route. A refusal answers
// 400 and leaves the catalogue as it was; an accepted figure reads back as sent.
TEST_F(ItemRoutes, APriceOrCostIsStoredFromZeroToTheBoundAndRefusedBelowOrBeyond) {
    const std::string tea = create(R"({"name":"tea"})");
    int created = 0;
    for (const PriceCase& c : k_price_cases) {
        for (const bool update : {false, true}) {
            // Names are unique, so each create gets a new one, Cake 1, Cake 2 and so on, while
            // every update goes to the one product tea.
            const std::string name = update ? "tea" : fmt::format("Cake {}", ++created);
            const std::string body =
                fmt::format(R"({{"name":"{}","category":"General","unit_type":"piece","{}":{}}})",
                            name, c.key, c.value);
            // Kept as raw text, so that after a refusal the whole catalogue can be compared byte
            // for byte.
            const std::string before = request("GET", "/api/items").body;
            const RouteAnswer answer = update ? request("PUT", "/api/items/" + tea, body)
                                              : request("POST", "/api/items", body);
            // A case with an error text expects a refusal with exactly that text; one without
            // expects the figure to be stored.
            if (*c.error) {
                EXPECT_EQ(answer.status, 400) << body;
                EXPECT_EQ(answer.value(), json({{"error", c.error}})) << body;
                EXPECT_EQ(request("GET", "/api/items").body, before) << body;
                continue;
            }
            // Stops the test on failure, because the lines below need the answer's id and a stored
            // product.
            ASSERT_EQ(answer.status, 200) << body << ": " << answer.body;
            const std::string id = update ? tea : answer.value()["id"].dump();
            EXPECT_EQ(ok("GET", "/api/items/" + id)[c.key], json::parse(c.value)) << body;
        }
    }
    // A number beyond a double is refused by the body's reader before any route runs.
    for (const char* beyond : {"1e400", "-1e400"}) {
        const std::string body = fmt::format(R"({{"name":"tea","selling_price":{}}})", beyond);
        const std::string before = request("GET", "/api/items").body;
        // Both requests are sent while the list is built, before the first check runs, so the
        // comparison after the loop covers the two together.
        for (const RouteAnswer& answer :
             {request("POST", "/api/items", body), request("PUT", "/api/items/" + tea, body)}) {
            EXPECT_EQ(answer.status, 400) << body;
            EXPECT_TRUE(answer.body.starts_with("Failed to parse the request body as JSON: "))
                << body << ": " << answer.body;
        }
        EXPECT_EQ(request("GET", "/api/items").body, before) << body;
    }
}

TEST_F(ItemRoutes, DeleteOnlySwitchesAndLookupsSkipInactiveProducts) {
    const std::string first = create(R"({"name":"Zeta","barcode":"A120"})");
    create(R"({"name":"Alpha","barcode":"0012"})");
    create(R"({"name":"Other","barcode":"999"})");
    // Keeps the order of the rows, so the comparisons below check sorting as well as content.
    const auto names = [this](const std::string& path) {
        std::vector<std::string> found;
        for (const json& row : ok("GET", path)) found.push_back(row["name"]);
        return found;
    };
    // The search matches inside a barcode: 12 is found in 0012 and in A120 but not in 999. Alpha
    // comes first although Zeta was created before it.
    EXPECT_EQ(names("/api/items/search/barcode/12"), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_EQ(ok("DELETE", "/api/items/" + first), json({{"success", true}}));
    // The row survives the delete and can still be read by its id, while the barcode lookup, the
    // barcode search and the active list pass over it.
    EXPECT_EQ(ok("GET", "/api/items/" + first)["status"], "inactive");
    EXPECT_EQ(ok("GET", "/api/items/barcode/A120"), nullptr);
    EXPECT_EQ(names("/api/items/search/barcode/12"), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(names("/api/items/active"), (std::vector<std::string>{"Alpha", "Other"}));
    EXPECT_EQ(names("/api/items"), (std::vector<std::string>{"Alpha", "Other", "Zeta"}));
    // A status that is neither active nor inactive is switched to active, as the barcode lookup
    // after the toggle shows.
    sql("UPDATE items SET status = 'odd' WHERE id = " + first);
    EXPECT_EQ(ok("PATCH", "/api/items/" + first + "/toggle-status"), json({{"success", true}}));
    EXPECT_EQ(ok("GET", "/api/items/barcode/A120")["name"], "Zeta");
    // A product without a stock row must still be found, with a stock of 0.
    sql("DELETE FROM stock");
    EXPECT_EQ(ok("GET", "/api/items/" + first)["stock"], 0);
    // Unlike the day figure routes, this one answers a malformed date with an empty list and not
    // with a 400.
    EXPECT_EQ(ok("GET", "/api/items/date/not-a-date"), json::array());
}

}  // namespace
}  // namespace tillora::testing
