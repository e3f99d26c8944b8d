/*
 * Tests single sale entries made, changed and deleted through the sales routes, and what each step
 * does to stock and the cash book. One fixture item with a known price and stock makes the figures
 * easy to follow. Refused requests are sent in tables, with the stored figures compared before and
 * after. The last test sends the same delete from several threads to show that stock is put back
 * once.
 */
#include <fmt/format.h>

#include <future>

#include "services/lan_server/route_fixture.h"

namespace tillora::testing {
namespace {

class SaleRoutes : public LanRouteTest {
  protected:
    void SetUp() override {
        LanRouteTest::SetUp();
        flour = ok("POST", "/api/items", R"({"name":"Flour","selling_price":2.5})")["id"].dump();
        ok("PATCH", "/api/items/" + flour + "/stock", R"({"quantity":10})");
    }
    // `more` must begin with a comma. It may repeat a field already given, as the bad-date case
    // does with `date`; the later value is the one that counts there.
    std::string entry(const std::string& more) const {
        return R"({"item_id":)" + flour + R"(,"date":"2026-03-01")" + more + "}";
    }
    // Stock, sale rows and cash-book rows in one line for a comparison.
    std::string stored() {
        // After selling 4 of the 10 in stock this reads "t:6.0 1 1": six left, one sale row and
        // one cash row.
        return value(
            "SELECT (SELECT current_quantity FROM stock WHERE item_id = " + flour +
            ") || ' ' || (SELECT COUNT(*) FROM sales) || ' ' || (SELECT COUNT(*) FROM cash_flow)");
    }
    std::string flour;
};

TEST_F(SaleRoutes, AnEntryIsSoldChangedAndDeletedWithItsStockAndCashRow) {
    // The total of 99 is sent to show that it is ignored: 4 x 2.5 gives 10.0. With no payment
    // method named, the sale is stored as cash.
    const json created = ok("POST", "/api/sales", entry(R"(,"quantity":4,"total_amount":99)"));
    ASSERT_EQ(created.size(), 1u);
    const std::string id = created["id"].dump();
    // The total is the price times the quantity, as the terminal's own entry has it.
    EXPECT_EQ(value("SELECT selling_price || ' ' || total_amount || ' ' || payment_method FROM "
                    "sales WHERE id = " +
                    id),
              "t:2.5 10.0 cash");
    EXPECT_EQ(value("SELECT category || '|' || description || '|' || amount FROM cash_flow"),
              "t:Sales|Sale: Flour x 4|10.0");
    EXPECT_EQ(stored(), "t:6.0 1 1");

    // Stock is worked out from the old and new quantity: 6 + 4 - 6 = 4. The total follows to 15.0
    // and the date, not sent, stays. A credit sale brings in no money yet, so its cash row goes.
    EXPECT_EQ(ok("PUT", "/api/sales/" + id, R"({"quantity":6,"payment_method":"credit"})"),
              json({{"success", true}}));
    EXPECT_EQ(value("SELECT date || ' ' || total_amount FROM sales"), "t:2026-03-01 15.0");
    EXPECT_EQ(stored(), "t:4.0 1 0");
    // Moving from credit to online brings the cash row back, with the quantity of 6 from the
    // earlier change.
    ok("PUT", "/api/sales/" + id, R"({"payment_method":"online","notes":"n"})");
    EXPECT_EQ(value("SELECT description || '|' || amount FROM cash_flow"),
              "t:Sale: Flour x 6|15.0");

    // Deleting gives back the current quantity of 6, not the 4 first sold, and removes the cash
    // row too.
    EXPECT_EQ(ok("DELETE", "/api/sales/" + id), json({{"success", true}}));
    EXPECT_EQ(stored(), "t:10.0 0 0");
}

TEST_F(SaleRoutes, RefusalsAnswerTheTerminalsWordsAndWriteNothing) {
    // This order takes one Flour, leaving 9, and makes a sale row that belongs to an order. Such a
    // row may be neither changed nor deleted through the sales routes.
    const std::string order = ok("POST", "/api/orders",
                                 R"({"date":"2026-03-01","items":[{"item_id":)" + flour +
                                     R"(,"quantity":1,"selling_price":3}]})")["id"]
                                  .dump();
    // The id is rendered with a two-character type mark, as in "i:5", which has to go before it is
    // used in a path.
    const std::string line = value("SELECT id FROM sales").substr(2);
    const std::string before = stored();
    const std::string belongs = "This sale belongs to order #" + order;
    const std::string not_found = "Sale entry not found";
    // A quantity must be a JSON number, so "2" is refused like "abc". A body that is an array
    // counts as one without an item. Asking for 9.5 just exceeds the 9 left after the order.
    expect_cases({
        {"POST", "/api/sales", "{}", 400, {{"error", "Item is required"}}},
        {"POST", "/api/sales", "[1]", 400, {{"error", "Item is required"}}},
        {"POST",
         "/api/sales",
         R"({"item_id":)" + flour + R"(,"quantity":1})",
         400,
         {{"error", "Date is required"}}},
        {"POST",
         "/api/sales",
         entry(R"(,"quantity":1,"date":"2026-02-30")"),
         400,
         {{"error", "Date must be a real date written YYYY-MM-DD"}}},
        {"POST",
         "/api/sales",
         entry(R"(,"quantity":0)"),
         400,
         {{"error", "Quantity must be a valid positive number"}}},
        {"POST",
         "/api/sales",
         entry(R"(,"quantity":"2")"),
         400,
         {{"error", "Quantity must be a valid positive number"}}},
        {"POST",
         "/api/sales",
         entry(R"(,"quantity":1,"selling_price":-1)"),
         400,
         {{"error", "Invalid price"}}},
        {"POST",
         "/api/sales",
         entry(R"(,"quantity":"abc")"),
         400,
         {{"error", "Quantity must be a valid positive number"}}},
        {"POST",
         "/api/sales",
         entry(R"(,"quantity":1,"payment_method":"bitcoin")"),
         400,
         {{"error", "Payment method must be cash, online or credit"}}},
        {"POST",
         "/api/sales",
         R"({"item_id":999,"date":"2026-03-01","quantity":1})",
         400,
         {{"error", "Item not found"}}},
        {"POST",
         "/api/sales",
         entry(R"(,"quantity":9.5)"),
         400,
         {{"error", "Insufficient stock. Available: 9 piece"}}},
        {"PUT", "/api/sales/999", entry(R"(,"quantity":1)"), 400, {{"error", not_found}}},
        {"PUT", "/api/sales/" + line, entry(R"(,"quantity":1)"), 400, {{"error", belongs}}},
        {"PUT", "/api/sales/x", "{}", 400, "Invalid URL: Cannot parse a path segment"},
        {"DELETE", "/api/sales/999", "", 400, {{"error", not_found}}},
        {"DELETE", "/api/sales/" + line, "", 400, {{"error", belongs}}},
    });
    EXPECT_EQ(stored(), before);
    // Selling 2 leaves 7. A change may also use the entry's own 2 again, so 9 are available and a
    // new quantity of 10 is refused.
    const std::string sold = ok("POST", "/api/sales", entry(R"(,"quantity":2)"))["id"].dump();
    expect_cases({
        {"PUT",
         "/api/sales/" + sold,
         R"({"quantity":10})",
         400,
         {{"error", "Insufficient stock. Available: 9 piece"}}},
        {"PUT",
         "/api/sales/" + sold,
         R"({"quantity":-1})",
         400,
         {{"error", "Quantity must be a valid positive number"}}},
        {"PUT",
         "/api/sales/" + sold,
         R"({"quantity":0})",
         400,
         {{"error", "Quantity must be a valid positive number"}}},
        {"PUT",
         "/api/sales/" + sold,
         R"({"quantity":"abc"})",
         400,
         {{"error", "Quantity must be a valid positive number"}}},
        {"PUT",
         "/api/sales/" + sold,
         R"({"payment_method":"bitcoin"})",
         400,
         {{"error", "Payment method must be cash, online or credit"}}},
        {"PUT",
         "/api/sales/" + sold,
         R"({"date":"01/03/2026"})",
         400,
         {{"error", "Date must be a real date written YYYY-MM-DD"}}},
        {"PUT", "/api/sales/" + sold, R"({"item_id":999})", 400, {{"error", "Item not found"}}},
    });
    // None of the refused changes may leave a part behind, so the entry still has its first
    // quantity and payment method.
    EXPECT_EQ(value("SELECT quantity || ' ' || payment_method FROM sales WHERE id = " + sold),
              "t:2.0 cash");
    // The order's line and the entry each account for one sale row and one cash row, and stock is
    // 10 - 1 - 2 = 7.
    EXPECT_EQ(stored(), "t:7.0 2 2");
}

TEST_F(SaleRoutes, TillsDeletingTheSameEntryAtOncePutItsQuantityBackOnce) {
    const std::string id = ok("POST", "/api/sales", entry(R"(,"quantity":3)"))["id"].dump();
    std::vector<std::future<RouteAnswer>> deletes;
    // std::launch::async gives each delete its own thread, so they overlap instead of waiting for
    // get(). The lambda refers to `id`, which outlives the futures because it is declared before
    // them.
    for (int i = 0; i < 8; ++i) {
        deletes.push_back(
            std::async(std::launch::async, [&] { return request("DELETE", "/api/sales/" + id); }));
    }
    int deleted = 0;
    for (auto& answer : deletes) {
        const RouteAnswer got = answer.get();
        // The comparison adds 1 for each success. The other deletes must find the entry gone, not
        // fail in some other way.
        deleted += got.status == 200;
        if (got.status != 200) {
            EXPECT_EQ(got.value(), json({{"error", "Sale entry not found"}}));
        }
    }
    EXPECT_EQ(deleted, 1);
    // The sale left 7 in stock, and one delete brings it back to 10. Were all eight to add their
    // 3, it would read 31.
    EXPECT_EQ(stored(), "t:10.0 0 0");
}

}  // namespace
}  // namespace tillora::testing
