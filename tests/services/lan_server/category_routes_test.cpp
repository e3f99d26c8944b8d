/*
 * Sends category requests through the server's routes and checks the answers and the rows left
 * behind. Each table of cases runs in order on one database, so an earlier row can set up the
 * refusal a later one expects. Values read by SQL come back as text with a type prefix, such as
 * t:Breads or i:0.
 */
#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using CategoryRoutes = LanRouteTest;

TEST_F(CategoryRoutes, ANameIsCheckedAsTheTerminalChecksItAndARefusalWritesNothing) {
    expect_cases({
        {"POST", "/api/categories", R"({"name":"bread"})", 200, {{"name", "bread"}}, true},
        {"POST", "/api/categories", R"("Cakes")", 200, {{"name", "Cakes"}}, true},
        {"POST", "/api/categories", R"({"name":" Rolls "})", 200, {{"name", "Rolls"}}, true},
    });
    // A name of only a space and a tab counts as missing. The duplicate check ignores case, so
    // Bread is refused while bread exists, and the message repeats the name as it was sent.
    const json required = {{"error", "Category name is required"}};
    expect_cases({
        {"POST", "/api/categories", "", 400, required},
        {"POST", "/api/categories", "{}", 400, required},
        {"POST", "/api/categories", R"({"name":""})", 400, required},
        {"POST", "/api/categories", R"({"name":" \t"})", 400, required},
        {"POST", "/api/categories", R"({"name":5})", 400, required},
        {"POST", "/api/categories", R"("")", 400, required},
        {"POST",
         "/api/categories",
         R"({"name":"bread"})",
         400,
         {{"error", "A category with the name \"bread\" already exists"}}},
        {"POST",
         "/api/categories",
         R"({"name":"Bread"})",
         400,
         {{"error", "A category with the name \"Bread\" already exists"}}},
    });
    std::vector<std::string> names;
    for (const json& row : ok("GET", "/api/categories")) names.push_back(row["name"]);
    // Capitals sort before small letters, so bread comes last. A refused request that still wrote
    // would add a sixth name.
    EXPECT_EQ(names, (std::vector<std::string>{"Cakes", "General", "Other", "Rolls", "bread"}));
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
    // Read after the delete, so Loaf shows two things: the rename moved it, and deleting the
    // category left its product alone. Bun's category differs in case only and stays.
    EXPECT_EQ(value("SELECT category FROM items WHERE name = 'Loaf'"), "t:Breads");
    EXPECT_EQ(value("SELECT category FROM items WHERE name = 'Bun'"), "t:bread");
    EXPECT_EQ(value("SELECT COUNT(*) FROM categories WHERE name = 'X'"), "i:0");
}

}  // namespace
}  // namespace tillora::testing
