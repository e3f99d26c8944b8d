// On a client terminal the catalogue families ask the LAN server and leave the local database
// and picture folder as they were.

#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/client_mode.h"
#include "support/fake_http_server.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::FakeHttpServer;

constexpr const char* k_server_answer = R"({"data_url":"data:image/png;base64,QUI=","success":true})";

using testing::become_client;

TEST(CatalogueClientMode, SendsTheRequestOfTheTableAndWritesNothingHere) {
    struct Case {
        const char* command;
        json args;
        const char* method;
        const char* target;
        json body;  // json() for a request without one
    };
    const json item = {{"name", "  "}, {"cost_price", "12.5"}};
    const json tax = {{"name", "GST"}, {"enabled", "maybe"}};
    const Case cases[] = {
        {"items_get_all", json::object(), "GET", "/api/items", json()},
        {"items_get_active", json::object(), "GET", "/api/items/active", json()},
        {"items_get_by_id", {{"id", 7}}, "GET", "/api/items/7", json()},
        {"items_get_by_barcode", {{"barcode", "12/34?x#%"}}, "GET", "/api/items/barcode/12%2F34%3Fx%23%25", json()},
        {"items_search_by_barcode", {{"barcode", "200"}}, "GET", "/api/items/search/barcode/200", json()},
        {"items_create", {{"item", item}}, "POST", "/api/items", item},
        {"items_update", {{"id", 7}, {"item", item}}, "PUT", "/api/items/7", item},
        {"items_toggle_status", {{"id", 7}}, "PATCH", "/api/items/7/toggle-status", json::object()},
        {"items_get_categories", json::object(), "GET", "/api/categories", json()},
        {"items_save_image", {{"itemId", 4}, {"imageDataUrl", "not a data URL"}}, "POST", "/api/items/4/image",
         {{"image_data_url", "not a data URL"}}},
        {"categories_add", {{"name", "  drinks "}}, "POST", "/api/categories", {{"name", "  drinks "}}},
        {"categories_update", {{"id", 3}, {"name", ""}}, "PUT", "/api/categories/3", {{"name", ""}}},
        {"categories_delete", {{"id", 3}}, "DELETE", "/api/categories/3", json()},
        {"inventory_get_all", json::object(), "GET", "/api/stock", json()},
        {"inventory_get_low_stock", json::object(), "GET", "/api/stock/low", json()},
        {"inventory_adjust_stock", {{"itemId", 7}, {"quantity", -2}}, "POST", "/api/stock/7/adjust",
         {{"quantity", -2}, {"notes", nullptr}}},
        {"production_create", {{"entry", {{"item_id", 7}, {"date", ""}, {"quantity", 0}, {"cost", 1}}}}, "POST",
         "/api/production", {{"item_id", 7}, {"date", ""}, {"quantity", 0}, {"notes", nullptr}}},
        {"production_get_by_date", {{"date", "2026-03-01"}}, "GET", "/api/production/date/2026-03-01", json()},
        {"production_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026 03"}}, "GET",
         "/api/production/range?start=2026-03-01&end=2026%2003", json()},
        {"taxes_get_all", json::object(), "GET", "/api/taxes", json()},
        {"taxes_create", {{"data", tax}}, "POST", "/api/taxes", tax},
        {"taxes_update", {{"id", 2}, {"data", tax}}, "PUT", "/api/taxes/2", tax},
        {"taxes_delete", {{"id", 2}}, "DELETE", "/api/taxes/2", json()},
    };
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    testing::add_item(harness, "Tea");
    become_client(harness, server.url());
    const auto before = testing::full_dump(harness.pool());
    for (const Case& c : cases) {
        const CommandResult result = harness.call(c.command, c.args);
        ASSERT_TRUE(result.ok) << c.command << ": " << result.text;
        EXPECT_EQ(json::parse(result.text), json::parse(k_server_answer)) << c.command;
        const auto request = server.requests().back();
        EXPECT_EQ(request.method, c.method) << c.command;
        EXPECT_EQ(request.target, c.target) << c.command;
        EXPECT_EQ(request.body.empty() ? json() : json::parse(request.body), c.body) << c.command;
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
    EXPECT_FALSE(std::filesystem::exists(harness.paths().product_images));
}

TEST(CatalogueClientMode, AnEmptyBarcodeIsAnsweredHereWithoutARequest) {
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    become_client(harness, server.url());
    EXPECT_EQ(harness.ok("items_get_by_barcode", {{"barcode", ""}}), nullptr);
    EXPECT_EQ(harness.ok("items_search_by_barcode", {{"barcode", ""}}), json::array());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(harness.ok("items_search_by_barcode", {{"barcode", " "}}), json::parse(k_server_answer));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CatalogueClientMode, PicturesComeFromTheServerByItemId) {
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    become_client(harness, server.url());
    EXPECT_EQ(harness.ok("items_get_image", {{"imagePath", "/anything.png"}}), nullptr);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(harness.ok("items_get_image", {{"imagePath", "/anything.png"}, {"itemId", 4}}),
              "data:image/png;base64,QUI=");
    EXPECT_EQ(server.requests().back().target, "/api/items/4/image");
}

TEST(CatalogueClientMode, PictureFailuresAnswerNull) {
    FakeHttpServer server(testing::answer_with(500, R"({"error":"boom"})"));
    AppHarness harness;
    become_client(harness, server.url());
    EXPECT_EQ(harness.ok("items_get_image", {{"itemId", 4}}), nullptr);
    EXPECT_EQ(harness.error("items_get_all"), "Server error: 500 Internal Server Error");
}

// The stock of one product is always read from this terminal's own database.
TEST(CatalogueClientMode, StockOfOneProductStaysLocal) {
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    const auto id = testing::add_item(harness, "Tea");
    become_client(harness, server.url());
    EXPECT_EQ(harness.ok("inventory_get_by_item", {{"itemId", id}})["name"], "Tea");
    EXPECT_EQ(harness.ok("inventory_get_by_item", {{"itemId", id + 1}}), nullptr);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tillora
