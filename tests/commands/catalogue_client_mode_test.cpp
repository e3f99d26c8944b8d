// On a client terminal the catalogue families ask the LAN server and leave the local database
// and picture folder as they were.

#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/fake_http_server.h"
#include "support/forwarding_cases.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::FakeHttpServer;

// One answer serves all the tests here: most commands hand it on whole, while the picture command
// picks out data_url.
constexpr const char* k_server_answer =
    R"({"data_url":"data:image/png;base64,QUI=","success":true})";

// The shared table supplies the commands, arguments and expected requests, so a new case under one
// of these prefixes is tested here without further code.
TEST(CatalogueClientMode, SendsTheRequestOfTheTableAndWritesNothingHere) {
    const auto cases = testing::forwarding_cases_of(
        {"items_", "categories_", "inventory_", "production_", "taxes_"});
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    testing::add_item(harness, "Tea");
    // The mode is set before the dump is taken, so a difference found later can come only from the
    // forwarded calls. The item added earlier gives them local data they could wrongly alter.
    harness.set_connection_mode("client", server.url());
    const auto before = testing::full_dump(harness.pool());
    for (const testing::ForwardingCase& c : cases) {
        const CommandResult result = harness.call(c.command, c.args);
        ASSERT_TRUE(result.ok) << c.command << ": " << result.text;
        EXPECT_EQ(json::parse(result.text), json::parse(k_server_answer)) << c.command;
        // Looks at the latest request, which is this case's own as long as the call sent one; the
        // count after the loop confirms one request per case.
        testing::expect_request(server.requests().back(), c);
    }
    EXPECT_EQ(server.requests().size(), cases.size());
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
    // The folder must not even have been created, since pictures belong to the server.
    EXPECT_FALSE(std::filesystem::exists(harness.paths().product_images));
}

// The two commands keep their own shapes for nothing found: null for the single lookup and an
// empty list for the search.
TEST(CatalogueClientMode, AnEmptyBarcodeIsAnsweredHereWithoutARequest) {
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    harness.set_connection_mode("client", server.url());
    EXPECT_EQ(harness.ok("items_get_by_barcode", {{"barcode", ""}}), nullptr);
    EXPECT_EQ(harness.ok("items_search_by_barcode", {{"barcode", ""}}), json::array());
    EXPECT_TRUE(server.requests().empty());
    // A single space is not empty, so it does go to the server, and its answer comes back
    // unchanged.
    EXPECT_EQ(harness.ok("items_search_by_barcode", {{"barcode", " "}}),
              json::parse(k_server_answer));
    EXPECT_EQ(server.requests().size(), 1u);
}

// A path alone cannot be asked for, so it gives null without a request. With an item id, the id
// forms the request's target and the path plays no part in it.
TEST(CatalogueClientMode, PicturesComeFromTheServerByItemId) {
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    harness.set_connection_mode("client", server.url());
    EXPECT_EQ(harness.ok("items_get_image", {{"imagePath", "/anything.png"}}), nullptr);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(harness.ok("items_get_image", {{"imagePath", "/anything.png"}, {"itemId", 4}}),
              "data:image/png;base64,QUI=");
    EXPECT_EQ(server.requests().back().target, "/api/items/4/image");
}

// The same failing server shows the difference: a missing picture is answered as null, while a
// list command reports the status to its caller.
TEST(CatalogueClientMode, PictureFailuresAnswerNull) {
    FakeHttpServer server(testing::answer_with(500, R"({"error":"boom"})"));
    AppHarness harness;
    harness.set_connection_mode("client", server.url());
    EXPECT_EQ(harness.ok("items_get_image", {{"itemId", 4}}), nullptr);
    EXPECT_EQ(harness.error("items_get_all"), "Server error: 500 Internal Server Error");
}

// The server's refusal of a price reaches the till in the server's words, not as a server error,
// and nothing is stored on either side.
TEST(CatalogueClientMode, APriceTheServerRefusesIsAnsweredInItsWordsAndStoredNowhere) {
    // Two full applications, each with its own database, replace the fake server, so the refusal
    // comes from the real price checks.
    AppHarness server;
    const std::string url = server.start_lan_server();
    ASSERT_FALSE(url.empty());
    AppHarness till;
    // The till needs the server's address and its pairing key. Both are set before the dumps
    // below, which keeps the pairing out of the comparison.
    till.ok("connection_set_mode",
            {{"mode", "client"}, {"serverUrl", url}, {"pairingKey", server.lan_key()}});
    struct Case {
        json item;
        const char* error;
    };
    // Each item is valid apart from one price: below zero for selling, below zero for cost, or too
    // large.
    const Case cases[] = {
        {{{"name", "Tea"}, {"category", "General"}, {"selling_price", -0.5}},
         "Selling price cannot be negative"},
        {{{"name", "Tea"}, {"category", "General"}, {"cost_price", -1}},
         "Cost price cannot be negative"},
        {{{"name", "Tea"}, {"category", "General"}, {"selling_price", 1e13}},
         "Amount is too large"},
    };
    const auto server_before = testing::full_dump(server.pool());
    const auto till_before = testing::full_dump(till.pool());
    for (const Case& c : cases) {
        EXPECT_EQ(till.error("items_create", {{"item", c.item}}), c.error) << c.item;
    }
    EXPECT_EQ(testing::full_dump(server.pool()), server_before);
    EXPECT_EQ(testing::full_dump(till.pool()), till_before);
}

// The stock of one product is always read from this terminal's own database.
TEST(CatalogueClientMode, StockOfOneProductStaysLocal) {
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    const auto id = testing::add_item(harness, "Tea");
    harness.set_connection_mode("client", server.url());
    EXPECT_EQ(harness.ok("inventory_get_by_item", {{"itemId", id}})["name"], "Tea");
    // An id this database lacks gives null; the server is not asked as a second resort.
    EXPECT_EQ(harness.ok("inventory_get_by_item", {{"itemId", id + 1}}), nullptr);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tillora
