// On a client terminal the order and sale commands ask the LAN server, the four local-only
// writers refuse, and the rest read this terminal's own database.

#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/fake_http_server.h"
#include "support/forwarding_cases.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::FakeHttpServer;

// The fake server gives this to each forwarded command. Nothing in the local database has id 41,
// so an answer carrying it came over the network.
constexpr const char* k_server_answer = R"({"id":41,"total_amount":5})";

TEST(OrdersClientMode, ForwardsRefusesOrStaysLocal) {
    struct LocalCase {
        const char* command;
        json args;
        const char* refusal;  // "" when answered from this terminal's database
    };
    const LocalCase local_cases[] = {
        {"orders_delete", {{"id", 1}}, "This action is not available on a client terminal"},
        {"orders_update_payment",
         {{"id", 1}, {"method", "credit"}},
         "This action is not available on a client terminal"},
        {"sales_delete", {{"id", 1}}, "This action is not available on a client terminal"},
        {"sales_update",
         {{"id", 1}, {"entry", json::object()}},
         "This action is not available on a client terminal"},
        {"orders_get_stats", {{"date", "2026-03-01"}}, ""},
        {"sales_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026-03-01"}}, ""},
        {"sales_get_by_id", {{"id", 1}}, ""},
        {"sales_get_last_id", json::object(), ""},
    };
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
    // The order must be placed before client mode is set, since orders_create is forwarded from
    // then on and would store nothing here.
    testing::place_order(harness, {testing::order_line(bread, 1, 2)});
    harness.set_connection_mode("client", server.url());
    const auto before = testing::full_dump(harness.pool());
    // The cases come from a shared table picked by command prefix, and each also describes the
    // request that the server should have received.
    for (const testing::ForwardingCase& c : testing::forwarding_cases_of({"orders_", "sales_"})) {
        const size_t sent = server.requests().size();
        const CommandResult result = harness.call(c.command, c.args);
        EXPECT_TRUE(result.ok) << c.command << ": " << result.text;
        // An assert, because the check at the end of the loop reads the last request and needs one
        // to be there. Exactly one more also rules out a command that sends twice.
        ASSERT_EQ(server.requests().size(), sent + 1) << c.command;
        EXPECT_EQ(json::parse(result.text), json::parse(k_server_answer)) << c.command;
        testing::expect_request(server.requests().back(), c);
    }
    for (const LocalCase& c : local_cases) {
        const size_t sent = server.requests().size();
        const CommandResult result = harness.call(c.command, c.args);
        if (*c.refusal) {
            EXPECT_EQ(result.text, c.refusal) << c.command;
        } else {
            EXPECT_TRUE(result.ok) << c.command << ": " << result.text;
        }
        // Neither a refusal nor a local answer may contact the server, so the number of requests
        // stays the same.
        EXPECT_EQ(server.requests().size(), sent) << c.command;
    }
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
    // The terminal is still in client mode, yet the count of 1 and the sale id 1 come from the
    // order placed above; the fake server's answer has no order_count at all.
    EXPECT_EQ(harness.ok("orders_get_stats", {{"date", "2026-03-01"}})["order_count"], 1);
    EXPECT_EQ(harness.ok("sales_get_last_id"), 1);
}

// A till whose answer was lost sends its checkout again to the server with the same key: the same
// sale answers the stored order, a changed one is refused in the server's words, and neither
// writes anything on the server or on the till.
TEST(OrdersClientMode, AKeySentAgainWithAChangedSaleIsRefusedInTheServersWords) {
    // Two full harnesses stand in for the shop: one serves its database over the LAN, the other is
    // paired with it using the server's key.
    AppHarness server;
    const auto bread = testing::add_stocked_item(server, "Bread", 0, 2, 10);
    const std::string url = server.start_lan_server();
    ASSERT_FALSE(url.empty());
    AppHarness till;
    till.ok("connection_set_mode",
            {{"mode", "client"}, {"serverUrl", url}, {"pairingKey", server.lan_key()}});
    // Only the quantity varies between calls, so a refusal can be due to nothing but the changed
    // cart under the same key.
    const auto checkout = [&](double quantity) {
        return json{{"orderData",
                     {{"date", "2026-03-01"},
                      {"order_key", "till-2-a"},
                      {"items", json::array({testing::order_line(bread, quantity, 2)})}}}};
    };
    const json first = till.ok("orders_create", checkout(1));
    // Both snapshots are taken after the first checkout, so they contain its result and any later
    // difference comes from the repeated sends or lookups.
    const auto before = testing::full_dump(server.pool());
    const auto till_before = testing::full_dump(till.pool());
    EXPECT_EQ(till.error("orders_create", checkout(2)),
              "This sale was already stored as order #1; its cart has changed since");
    // The refused attempt in between must not spoil the key: the original cart still gets the
    // original answer.
    EXPECT_EQ(till.ok("orders_create", checkout(1)), first);
    // The order exists only on the server, so finding it from the till shows that the lookup is
    // forwarded. An unknown key and an invalid one keep their separate answers, null and an error.
    EXPECT_EQ(till.ok("orders_get_by_key", {{"key", "till-2-a"}}), json({{"order_id", 1}}));
    EXPECT_EQ(till.ok("orders_get_by_key", {{"key", "till-2-b"}}), nullptr);
    EXPECT_EQ(till.error("orders_get_by_key", {{"key", ""}}), "Invalid order key");
    EXPECT_EQ(testing::full_dump(server.pool()), before);
    EXPECT_EQ(testing::full_dump(till.pool()), till_before);
}

}  // namespace
}  // namespace tillora
