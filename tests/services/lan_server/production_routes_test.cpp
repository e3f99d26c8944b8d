/*
 * Tests the production routes: adding, changing, removing and listing entries, and the stock that
 * moves with them. Each test starts with two new items whose stock is moved only by production, so
 * the expected stock is the sum of the quantities entered. Costs are quantity times unit cost,
 * rounded to cents. The last test compares the lists with those of the terminal's own commands.
 */
#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

class ProductionRoutes : public LanRouteTest {
  protected:
    void SetUp() override {
        LanRouteTest::SetUp();
        // The cost prices differ so that a cost shows which item it was worked out from: 2.5 a
        // piece here, 1 for the other.
        a = ok("POST", "/api/items", R"({"name":"A","cost_price":2.5})")["id"].dump();
        b = ok("POST", "/api/items", R"({"name":"B","cost_price":1})")["id"].dump();
    }
    std::string stock(const std::string& id) {
        return value("SELECT current_quantity FROM stock WHERE item_id = " + id);
    }
    std::string a, b;
};

TEST_F(ProductionRoutes, AnEntryNeedsAWholeItemIdAndMovesTheStockWithIt) {
    std::vector<RouteCase> refused;
    // Only a JSON integer passes: text, fractions, a boolean and an array are refused, and so is
    // 3.0 although its value is whole. The last number is 2 to the power of 64, one more than an
    // unsigned 64-bit integer can hold.
    for (const char* item_id : {R"("3")", "3.0", "1.5", "true", "[1]", "18446744073709551616"}) {
        refused.push_back({"POST",
                           "/api/production",
                           std::string(R"({"item_id":)") + item_id + "}",
                           400,
                           {{"error", "item_id required"}}});
    }
    expect_cases(refused);
    // Four pieces at 2.5 cost 10. A negative quantity is accepted: -6 costs -15, and a date left
    // out is stored as empty text. The answers to accepted entries also hold an id, which is not
    // among the expected keys.
    expect_cases({
        {"POST",
         "/api/production",
         R"({"item_id":999,"quantity":4})",
         500,
         {{"error", "error returned from database: (code: 787) FOREIGN KEY constraint failed"}}},
        {"POST",
         "/api/production",
         R"({"item_id":)" + a + R"(,"quantity":4,"date":"2026-01-31"})",
         200,
         {{"date", "2026-01-31"},
          {"item_id", std::stoi(a)},
          {"quantity", 4.0},
          {"total_cost", 10.0}},
         true},
        {"POST",
         "/api/production",
         R"({"item_id":)" + a + R"(,"quantity":-6})",
         200,
         {{"date", ""}, {"total_cost", -15.0}},
         true},
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM production"), "i:2");
    // 4 - 6 = -2, so stock may fall below zero. The entry for item 999 left no row.
    EXPECT_EQ(stock(a), "r:-2");
}

// The route costs an entry as the command does: at the unit cost sent, else at the cost price.
TEST_F(ProductionRoutes, AnEntryIsCostedAtTheUnitCostSent) {
    // The object is left open; each case adds its unit cost and the closing brace.
    const std::string head = R"({"item_id":)" + a + R"(,"quantity":1.5,"date":"2026-01-31")";
    // 1.5 x 12.49 = 18.735, rounded to 18.74. A null unit cost counts as not sent, so the cost
    // price applies: 1.5 x 2.5 = 3.75.
    expect_cases({
        {"POST",
         "/api/production",
         head + R"(,"unit_cost":12.49})",
         200,
         {{"total_cost", 18.74}},
         true},
        {"POST",
         "/api/production",
         head + R"(,"unit_cost":null})",
         200,
         {{"total_cost", 3.75}},
         true},
        {"POST",
         "/api/production",
         head + R"(,"unit_cost":-1})",
         400,
         {{"error", "Unit cost must not be negative"}}},
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM production"), "i:2");
    // Two accepted entries of 1.5 each; the refused one moved nothing.
    EXPECT_EQ(stock(a), "r:3");
}

TEST_F(ProductionRoutes, AChangeOrRemovalThatFailsLeavesTheStockAsItWas) {
    const json entry = ok("POST", "/api/production",
                          R"({"item_id":)" + a + R"(,"quantity":5,"notes":"kept","date":"d"})");
    const std::string path = "/api/production/" + entry["id"].dump();
    expect_cases({
        {"PUT",
         path,
         R"({"item_id":999})",
         500,
         {{"error", "error returned from database: (code: 787) FOREIGN KEY constraint failed"}}},
        {"PUT", "/api/production/999", "{}", 404, {{"error", "Not found"}}},
    });
    EXPECT_EQ(stock(a), "r:5");
    EXPECT_EQ(ok("PUT", path, "{}"), json({{"success", true}}));
    EXPECT_EQ(stock(a), "r:5");
    // A change without keys keeps the item, the quantity and the notes, but the date "d" becomes
    // empty. A caller that wants to keep the date has to send it again.
    EXPECT_EQ(value("SELECT date || '|' || notes FROM production"), "t:|kept");
    EXPECT_EQ(ok("PUT", path, R"({"item_id":)" + b + R"(,"quantity":7})"),
              json({{"success", true}}));
    // Moving the entry to the other item takes its 5 pieces back from the first and adds 7 to the
    // second. The cost is worked out anew from the second item's price: 7 x 1 = 7.
    EXPECT_EQ(stock(a), "r:0");
    EXPECT_EQ(stock(b), "r:7");
    EXPECT_EQ(value("SELECT total_cost FROM production"), "r:7");
    EXPECT_EQ(ok("DELETE", path), json({{"success", true}}));
    // Removing it again also answers success but must not take the stock back twice, or it would
    // read -7 below.
    EXPECT_EQ(ok("DELETE", path), json({{"success", true}}));
    EXPECT_EQ(stock(b), "r:0");
}

TEST_F(ProductionRoutes, ListsMatchTheDateTextsAsStored) {
    for (const char* date : {"2026-01-30", "2026-01-31", "2026-01-31 10:00", ""}) {
        ok("POST", "/api/production",
           R"({"item_id":)" + a + R"(,"quantity":1,"date":")" + date + "\"}");
    }
    const auto dates = [this](const std::string& path) {
        std::vector<std::string> found;
        for (const json& row : ok("GET", path)) {
            found.push_back(row["date"]);
            EXPECT_EQ(row["item_name"], "A");
        }
        return found;
    };
    EXPECT_EQ(dates("/api/production/date/2026-01-31"), (std::vector<std::string>{"2026-01-31"}));
    // Dates are compared as text, newest first. "2026-01-31 10:00" sorts after "2026-01-31"
    // because it continues the same text, and the empty date lies before the start.
    EXPECT_EQ(dates("/api/production/range?start=2026-01-01&end=2026-12-31"),
              (std::vector<std::string>{"2026-01-31 10:00", "2026-01-31", "2026-01-30"}));
    // Missing bounds count as empty text, so only the entry with an empty date lies between them.
    EXPECT_EQ(dates("/api/production/range"), (std::vector<std::string>{""}));
    EXPECT_EQ(request("GET", "/api/production/range?start=a&start=b").body,
              "Failed to deserialize query string: duplicate field `start`");
}

// A client till reads the production of a date and a range as its own terminal's commands do.
TEST_F(ProductionRoutes, AClientReadsTheProductionAsItsOwnTerminalsCommandsDo) {
    for (const std::string& item : {a, b}) {
        ok("POST", "/api/production",
           R"({"item_id":)" + item + R"(,"quantity":2,"date":"2026-01-31","notes":"n"})");
    }
    const json day = ok("GET", "/api/production/date/2026-01-31");
    // Without this check two empty lists would also compare equal below.
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day, harness.ok("production_get_by_date", {{"date", "2026-01-31"}}));
    EXPECT_EQ(ok("GET", "/api/production/range?start=2026-01-01&end=2026-12-31"),
              harness.ok("production_get_by_date_range",
                         {{"start", "2026-01-01"}, {"end", "2026-12-31"}}));
}

}  // namespace
}  // namespace tillora::testing
