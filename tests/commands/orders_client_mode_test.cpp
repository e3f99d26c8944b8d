// On a client terminal the order and sale commands ask the LAN server, the four local-only
// writers refuse, and the rest read this terminal's own database.

#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/fake_http_server.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::FakeHttpServer;

constexpr const char* k_server_answer = R"({"id":41,"total_amount":5})";

TEST(OrdersClientMode, ForwardsRefusesOrStaysLocal) {
    struct Case {
        const char* command;
        json args;
        const char* target;  // "" for no request
        json body;           // json() for a request without one
        const char* refusal;  // "" unless refused
    };
    // A cart the local checks would refuse goes to the server unexamined.
    const json cart = {{"items", "not a list"}};
    const Case cases[] = {
        {"orders_create", {{"orderData", cart}}, "/api/orders", cart, ""},
        {"orders_get_by_date", {{"date", "2026-03-01"}}, "/api/orders/date/2026-03-01", json(), ""},
        {"orders_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026-03-31"}},
         "/api/orders/range?start=2026-03-01&end=2026-03-31", json(), ""},
        {"orders_get_items", {{"id", 4}}, "/api/orders/4/items", json(), ""},
        {"orders_get_by_id", {{"id", 4}}, "/api/orders/4", json(), ""},
        {"orders_get_with_items", {{"id", 4}}, "/api/orders/4/with-items", json(), ""},
        {"sales_create", {{"entry", {{"quantity", -1}}}}, "/api/sales", {{"quantity", -1}}, ""},
        {"sales_get_by_date", {{"date", "2026-03-01"}}, "/api/sales/date/2026-03-01", json(), ""},
        {"sales_get_profit", {{"date", "2026-03-01"}}, "/api/sales/profit/2026-03-01", json(), ""},
        {"orders_delete", {{"id", 1}}, "", json(), "This action is not available on a client terminal"},
        {"orders_update_payment", {{"id", 1}, {"method", "credit"}}, "", json(),
         "This action is not available on a client terminal"},
        {"sales_delete", {{"id", 1}}, "", json(), "This action is not available on a client terminal"},
        {"sales_update", {{"id", 1}, {"entry", json::object()}}, "", json(),
         "This action is not available on a client terminal"},
        {"orders_get_stats", {{"date", "2026-03-01"}}, "", json(), ""},
        {"sales_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026-03-01"}}, "", json(), ""},
        {"sales_get_by_id", {{"id", 1}}, "", json(), ""},
        {"sales_get_last_id", json::object(), "", json(), ""},
    };
    FakeHttpServer server(testing::answer_with(200, k_server_answer));
    AppHarness harness;
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
    testing::place_order(harness, {testing::order_line(bread, 1, 2)});
    harness.set_connection_mode("client", server.url());
    const auto before = testing::full_dump(harness.pool());
    for (const Case& c : cases) {
        const size_t sent = server.requests().size();
        const CommandResult result = harness.call(c.command, c.args);
        if (*c.refusal) {
            EXPECT_EQ(result.text, c.refusal) << c.command;
        } else {
            EXPECT_TRUE(result.ok) << c.command << ": " << result.text;
        }
        if (!*c.target) {
            EXPECT_EQ(server.requests().size(), sent) << c.command;
            continue;
        }
        ASSERT_EQ(server.requests().size(), sent + 1) << c.command;
        EXPECT_EQ(json::parse(result.text), json::parse(k_server_answer)) << c.command;
        const auto request = server.requests().back();
        EXPECT_EQ(request.target, c.target) << c.command;
        EXPECT_EQ(request.body.empty() ? json() : json::parse(request.body), c.body) << c.command;
    }
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
    EXPECT_EQ(harness.ok("orders_get_stats", {{"date", "2026-03-01"}})["order_count"], 1);
    EXPECT_EQ(harness.ok("sales_get_last_id"), 1);
}

}  // namespace
}  // namespace tillora
