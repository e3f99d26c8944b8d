#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using CategoryRoutes = LanRouteTest;

TEST_F(CategoryRoutes, NamesAreTakenAsSentAndTheDatabaseRefusesATakenOne) {
    expect_cases({
        {"POST", "/api/categories", R"({"name":"bread"})", 200, {{"name", "bread"}}, true},
        {"POST",
         "/api/categories",
         R"({"name":"bread"})",
         500,
         {{"error",
           "error returned from database: (code: 2067) UNIQUE constraint failed: "
           "categories.name"}}},
        {"POST", "/api/categories", R"({"name":"Bread"})", 200, {{"name", "Bread"}}, true},
        {"POST", "/api/categories", R"("Cakes")", 200, {{"name", "Cakes"}}, true},
        {"POST", "/api/categories", R"({"name":5})", 200, {{"name", ""}}, true},
    });
    std::vector<std::string> names;
    for (const json& row : ok("GET", "/api/categories")) names.push_back(row["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Bread", "Cakes", "General", "Other", "bread"}));
}

TEST_F(CategoryRoutes, ARenameCarriesExactlyTheProductsOfTheOldName) {
    const std::string id = ok("POST", "/api/categories", R"({"name":"Bread"})")["id"].dump();
    ok("POST", "/api/items", R"({"name":"Loaf","category":"Bread"})");
    ok("POST", "/api/items", R"({"name":"Bun","category":"bread"})");
    expect_cases({
        {"PUT", "/api/categories/" + id, R"({"name":"Breads"})", 200, {{"success", true}}},
        {"PUT", "/api/categories/999", R"({"name":"X"})", 200, {{"success", true}}},
        {"DELETE", "/api/categories/" + id, "", 200, {{"success", true}}},
        {"DELETE", "/api/categories/999", "", 200, {{"success", true}}},
    });
    EXPECT_EQ(value("SELECT category FROM items WHERE name = 'Loaf'"), "t:Breads");
    EXPECT_EQ(value("SELECT category FROM items WHERE name = 'Bun'"), "t:bread");
    EXPECT_EQ(value("SELECT COUNT(*) FROM categories WHERE name = 'X'"), "i:0");
}

}  // namespace
}  // namespace tillora::testing
