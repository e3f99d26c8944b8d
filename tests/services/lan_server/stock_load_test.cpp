// Clients adjusting one product's stock at once, while the terminal adjusts it too: every move
// lands exactly once, with exactly one production row of its own.

#include <fmt/format.h>

#include <future>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

using StockLoad = LanRouteTest;

TEST_F(StockLoad, EightClientsAndTheTerminalLoseNoMoveAndDoubleNoRow) {
    constexpr int k_clients = 8;
    constexpr int k_adjustments = 25;
    // Kept as JSON text, ready for paths and SQL; std::stoll turns it back where a number is
    // needed.
    const std::string id =
        ok("POST", "/api/items", R"({"name":"Flour","cost_price":1})")["id"].dump();
    std::vector<std::future<int>> clients;
    for (int client = 0; client < k_clients; ++client) {
        // The async policy gives each client its own thread. The loop variable is captured by
        // value because it changes while the threads run.
        clients.push_back(std::async(std::launch::async, [&, client] {
            PairedClient http = paired_client();
            int answered = 0;
            for (int i = 0; i < k_adjustments; ++i) {
                const std::string body =
                    json{{"quantity", 2}, {"notes", fmt::format("c{}-{}", client, i)}}.dump();
                // Odd turns use PATCH and even turns POST, so both adjustment routes compete. Each
                // success adds one to the count.
                answered +=
                    PairedClient::ok(i % 2 ? http.patch("/api/items/" + id + "/stock", body)
                                           : http.post("/api/stock/" + id + "/adjust", body));
            }
            const std::string entry = json{{"item_id", std::stoll(id)},
                                           {"quantity", 5},
                                           {"notes", "p" + std::to_string(client)}}
                                          .dump();
            return answered + PairedClient::ok(http.post("/api/production", entry));
        }));
    }
    // Runs on the test's own thread while the clients are still sending.
    for (int i = 0; i < k_adjustments; ++i) {
        harness.ok("inventory_adjust_stock",
                   {{"itemId", std::stoll(id)}, {"quantity", 1}, {"notes", fmt::format("t{}", i)}});
    }
    // Waits for each client: 25 adjustments and one production entry make 26 successes.
    for (auto& client : clients) EXPECT_EQ(client.get(), k_adjustments + 1);
    // Each client adds 25 * 2 + 5 = 55, so eight add 440, and the terminal's 25 make 465.
    EXPECT_EQ(value("SELECT CAST(current_quantity AS INTEGER) FROM stock WHERE item_id = " + id),
              "i:" + std::to_string(k_clients * (k_adjustments * 2 + 5) + k_adjustments));
    // 8 * 26 + 25 = 233 rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM production"),
              "i:" + std::to_string(k_clients * (k_adjustments + 1) + k_adjustments));
    // Every note is unique, so this finds a doubled row even if a lost one kept the total right.
    EXPECT_EQ(value("SELECT COUNT(*) FROM (SELECT notes FROM production GROUP BY notes HAVING "
                    "COUNT(*) != 1)"),
              "i:0");
}

}  // namespace
}  // namespace tillora::testing
