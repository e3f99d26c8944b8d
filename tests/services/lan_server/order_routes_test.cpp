/*
 * Posts orders to /api/orders and checks both the JSON answer and the rows left in the database.
 * The fixture creates two items with ten pieces each; the tests splice their ids into raw JSON
 * bodies through order(), send them, and read back what was written through stored() and stock().
 * They cover the money arithmetic, refused bodies, repeats under an order key and text after the
 * JSON value. Values read by SQL arrive as text with a type prefix, such as "i:2" for a count,
 * "r:8" for a stock figure or "t:" before joined text, so expected values must carry it.
 */
#include <fmt/format.h>

#include <future>
#include <set>
#include <string>
#include <tuple>

#include "services/lan_server/route_fixture.h"
#include "util/calendar_date.h"

namespace tillora::testing {
namespace {

// Both items start with 10 in stock, and expected figures are worked out from that: selling 2
// flour must leave "r:8", and asking for 11 salt must be refused. A new starting stock means new
// figures in the tests below.
class OrderRoutes : public LanRouteTest {
  protected:
    void SetUp() override {
        LanRouteTest::SetUp();
        // Flour has a cost price of 1 so that a sale at 0.5 can be refused as below cost. Salt is
        // created without a cost price, so the tests can sell it at small prices such as 0.125.
        flour = product(R"({"name":"Flour","cost_price":1})", 10);
        salt = product(R"({"name":"Salt"})", 10);
    }
    std::string product(const std::string& body, int stock) {
        // The id is a JSON number, so dump() gives bare digits that fit into a path, a JSON body
        // and an SQL text alike.
        const std::string id = ok("POST", "/api/items", body)["id"].dump();
        // Doubled braces are literal ones to fmt, so a stock of 10 is sent as {"quantity":10}.
        ok("PATCH", "/api/items/" + id + "/stock", fmt::format(R"({{"quantity":{}}})", stock));
        return id;
    }
    // An order body of 2026-03-01 with the given lines and further keys.
    std::string order(const std::string& items, const std::string& more = "") const {
        // Both arguments go in as raw JSON. The further keys must begin with a comma, since they
        // follow straight after the items, and the items may be malformed on purpose, as in the
        // refusal cases.
        return R"({"date":"2026-03-01","items":)" + items + more + "}";
    }
    std::string stock(const std::string& id) {
        return value("SELECT current_quantity FROM stock WHERE item_id = " + id);
    }
    // The rows an order leaves behind, in one line for a comparison.
    std::string stored() {
        // The counts stand in the order orders, sales, order_taxes, cash_flow, order_keys. An
        // untaxed cash order without a key therefore reads "t:1 1 0 1 0".
        return value(
            "SELECT (SELECT COUNT(*) FROM orders) || ' ' || (SELECT COUNT(*) FROM sales) || ' ' || "
            "(SELECT COUNT(*) FROM order_taxes) || ' ' || (SELECT COUNT(*) FROM cash_flow) || ' ' "
            "|| (SELECT COUNT(*) FROM order_keys)");
    }
    std::string flour;
    std::string salt;
};

TEST_F(OrderRoutes, TheWorkedExampleAnswersFiveKeysAndWritesAShortCashText) {
    const json answer =
        ok("POST", "/api/orders",
           order(R"([{"item_id":)" + flour +
                     R"(,"quantity":2,"selling_price":3.335,"itemDiscount":10},{"item_id":)" +
                     salt + R"(,"qty":1,"price":5}])",
                 R"(,"discount_percent":5,"payment_method":"cash",)"
                 R"("taxes":[{"name":"GST","rate":16},{"name":"Zero","rate":0}])"));
    const std::string id = answer["id"].dump();
    // Flour gives 2 x 3.335 = 6.67, less 10 percent is 6.003, rounded to 6.00; with salt at 5 the
    // subtotal is 11.00. The order discount of 5 percent is 0.55. Tax is taken after the discount:
    // 16 percent of 10.45 is 1.672, rounded to 1.67. The total is 11.00 - 0.55 + 1.67 = 12.12.
    EXPECT_EQ(answer, json({{"discount_amount", 0.55},
                            {"id", answer["id"]},
                            {"subtotal", 11.0},
                            {"tax_amount", 1.67},
                            {"total_amount", 12.12}}));
    EXPECT_EQ(value("SELECT group_concat(total_amount, ' ') FROM sales"), "t:6.0 5.0");
    EXPECT_EQ(stock(flour), "r:8");
    EXPECT_EQ(stock(salt), "r:9");
    EXPECT_EQ(value("SELECT tax_name || tax_rate || ':' || tax_amount FROM order_taxes"),
              "t:GST16.0:1.67");
    EXPECT_EQ(value("SELECT amount || ' ' || description FROM cash_flow"), "t:12.12 Order #" + id);
    // The item count is the number of lines, 2, and not the 3 pieces sold.
    EXPECT_EQ(value("SELECT item_count FROM orders"), "i:2");
}

TEST_F(OrderRoutes, EdgeCasesOfTheLinesAndThePaymentMethod) {
    struct Case {
        std::string items;
        std::string more;
        json answer;       // without the id
        std::string cash;  // the cash-book rows after the order
    };
    // The cases share one database and run in this order, so the cash-book count is a running one:
    // the order without a payment method adds the first row, the two credit orders add none, and
    // the online order adds the second even though its total is 0. In the first case 0.125 rounds
    // to 0.13 per line, giving 0.39, where rounding the sum 0.375 would give 0.38. In the third
    // case 1.005 must round up to 1.01 and the tax rate of 120 counts as 100, so the tax is 1.01
    // too.
    const std::vector<Case> cases = {
        // Each line is rounded by itself and the subtotal is their sum.
        {R"([{"item_id":)" + salt + R"(,"quantity":1,"selling_price":0.125},{"item_id":)" + salt +
             R"(,"quantity":1,"selling_price":0.125},{"item_id":)" + salt +
             R"(,"quantity":1,"selling_price":0.125}])",
         "",
         {{"discount_amount", 0.0},
          {"subtotal", 0.39},
          {"tax_amount", 0.0},
          {"total_amount", 0.39}},
         "i:1"},
        // The short names count when the long ones hold no number; discounts are clamped.
        {R"([{"item_id":)" + salt + R"(,"quantity":"2","qty":3,"price":2,"item_discount":250}])",
         R"(,"discount_percent":-5,"payment_method":"credit","taxes":{"name":"T","rate":5})",
         {{"discount_amount", 0.0}, {"subtotal", 0.0}, {"tax_amount", 0.0}, {"total_amount", 0.0}},
         "i:1"},
        {R"([{"item_id":)" + salt + R"(,"quantity":1,"selling_price":1.005}])",
         R"(,"payment_method":"credit","taxes":[{"name":"T","rate":120}])",
         {{"discount_amount", 0.0},
          {"subtotal", 1.01},
          {"tax_amount", 1.01},
          {"total_amount", 2.02}},
         "i:1"},
        {R"([{"item_id":)" + salt + R"(,"quantity":1,"selling_price":4}])",
         R"(,"payment_method":"online","discount_percent":150)",
         {{"discount_amount", 4.0}, {"subtotal", 4.0}, {"tax_amount", 0.0}, {"total_amount", 0.0}},
         "i:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items + c.more);
        json answer = ok("POST", "/api/orders", order(c.items, c.more));
        // The id is new for each order, so it is taken out before the comparison.
        answer.erase("id");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(value("SELECT COUNT(*) FROM cash_flow"), c.cash);
    }
    // Only the second case sells a quantity of 3, so this finds its line: the discount of 250 was
    // stored as the clamped 100.
    EXPECT_EQ(value("SELECT item_discount FROM sales WHERE quantity = 3"), "r:100");
    // The four cases sold 3, 3, 1 and 1 of the 10 pieces.
    EXPECT_EQ(stock(salt), "r:2");
}

TEST_F(OrderRoutes, ARefusedOrderAnswers400WithTheTerminalsWordsAndWritesNothing) {
    // Wraps one line in an array. The id is spliced in unquoted, so "999" becomes a number that
    // names no item, while the "A1" case has to write out its own quoted id.
    const auto line = [](const std::string& id, const std::string& figures) {
        return R"([{"item_id":)" + id + "," + figures + "}]";
    };
    const std::string one_salt = line(salt, R"("quantity":1,"selling_price":2)");
    // The refusal's answer: the route's error object, or the plain text of an unreadable body.
    const std::vector<std::pair<std::string, json>> cases = {
        {"{}", "items required"},
        {"[1]", "items required"},
        {order("[]"), "items required"},
        {order(R"("x")"), "items required"},
        {order("null"), "items required"},
        {R"({"items":)" + one_salt + "}", "Date is required"},
        {R"({"date":"2026-02-30","items":)" + one_salt + "}", std::string(k_invalid_date)},
        {order(line("999", R"("quantity":1)")), "Item not found: 999"},
        {order(R"([{"item_id":"A1","quantity":1}])"), "Invalid item_id"},
        {order(line(salt, R"("quantity":11)")), "Insufficient stock for Salt. Available: 10"},
        {order(line(salt, R"("quantity":0,"selling_price":2)")),
         "Quantity for Salt must be a valid positive number"},
        {order(line(salt, R"("quantity":-2,"selling_price":2)")),
         "Quantity for Salt must be a valid positive number"},
        {order(line(salt, R"("quantity":"abc","selling_price":2)")),
         "Quantity for Salt must be a valid positive number"},
        {order(line(salt, R"("selling_price":2)")),
         "Quantity for Salt must be a valid positive number"},
        {order(one_salt, R"(,"payment_method":"bitcoin")"),
         "Payment method must be cash, online or credit"},
        {order(one_salt, R"(,"payment_method":"Cash")"),
         "Payment method must be cash, online or credit"},
        {order(line(flour, R"("quantity":1,"selling_price":0.5)")),
         "Selling price for Flour (0.5) is below cost price (1)"},
        // A figure beyond a double is refused by the JSON reading, before any route runs.
        {order(line(salt, R"("quantity":1e400,"selling_price":1)")),
         "Failed to parse the request body as JSON: [json.exception.out_of_range.406] number "
         "overflow parsing '1e400'"},
        {order(one_salt, R"(,"taxes":[{"name":"T","rate":-1e999}])"),
         "Failed to parse the request body as JSON: [json.exception.out_of_range.406] number "
         "overflow parsing '-1e999'"},
        {order(one_salt, R"(,"order_key":5)"), "Invalid order key"},
    };
    // A body the JSON reading refuses is answered in plain text, so it is compared as a bare
    // string; the other messages are expected inside an object under "error".
    const auto expected = [](const json& error) {
        return error.get_ref<const std::string&>().starts_with("Failed to parse")
                   ? error
                   : json({{"error", error}});
    };
    for (const auto& [body, error] : cases) {
        SCOPED_TRACE(body);
        const RouteAnswer answer = request("POST", "/api/orders", body);
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(answer.value(), expected(error));
    }
    // Checked once after the whole list: a single refused case that left a row or moved the salt
    // stock would show here.
    EXPECT_EQ(stored(), "t:0 0 0 0 0");
    EXPECT_EQ(stock(salt), "r:10");
    // A customer that does not exist fails on the schema: a database failure, 500.
    EXPECT_EQ(request("POST", "/api/orders", order(one_salt, R"(,"customer_id":999)")).status, 500);
    // The failed insert must take the rest of its order with it, so the counts are still zero
    // after the 500.
    EXPECT_EQ(stored(), "t:0 0 0 0 0");
}

TEST_F(OrderRoutes, OneKeySentAgainOrByEightTillsAtOnceStoresOneOrder) {
    const std::string body =
        order(R"([{"item_id":)" + salt + R"(,"quantity":2,"selling_price":3}])",
              R"(,"order_key":"till-1-checkout-7","taxes":[{"name":"T","rate":10}])");
    std::vector<std::future<RouteAnswer>> sends;
    // Eight threads send the same body at the same time, so the key has to hold when no earlier
    // order is stored yet. The body is captured by reference and outlives the futures, which are
    // declared after it.
    for (int i = 0; i < 8; ++i) {
        sends.push_back(
            std::async(std::launch::async, [&] { return request("POST", "/api/orders", body); }));
    }
    // Equal answers collapse into one entry, so a size of 1 means that the eight sends and the
    // later repeat got the same text, order id included.
    std::set<std::string> answers;
    for (auto& send : sends) {
        const RouteAnswer answer = send.get();
        EXPECT_EQ(answer.status, 200) << answer.body;
        answers.insert(answer.body);
    }
    answers.insert(request("POST", "/api/orders", body).body);
    EXPECT_EQ(answers.size(), 1u);
    // 2 x 3 = 6, plus 10 percent tax of 0.6, is 6.6. Stock falls by 2 once, from 10 to 8, and not
    // once per send.
    EXPECT_EQ(json::parse(*answers.begin())["total_amount"], 6.6);
    EXPECT_EQ(stored(), "t:1 1 1 1 1");
    EXPECT_EQ(stock(salt), "r:8");
    // Another checkout's key is another order.
    ok("POST", "/api/orders",
       order(R"([{"item_id":)" + salt + R"(,"quantity":1,"selling_price":3}])",
             R"(,"order_key":"till-2-checkout-1")"));
    // The second order has no taxes, so the tax count stays at 1 while the others rise to 2.
    EXPECT_EQ(stored(), "t:2 2 1 2 2");
}

// The route reads a line's figures under either name, so a repeat that names them otherwise is
// the same sale; any changed figure under the key is refused with the terminal's words.
TEST_F(OrderRoutes, AKeySentAgainWithAChangedSaleAnswers400AndWritesNothing) {
    // The key is the same in every call; only the figures of the line differ.
    const auto keyed = [&](const std::string& line) {
        return order(R"([{"item_id":)" + salt + "," + line + "}]", R"(,"order_key":"till-3-a")");
    };
    const json first = ok("POST", "/api/orders", keyed(R"("quantity":2,"selling_price":3)"));
    const std::string before = stored();
    EXPECT_EQ(ok("POST", "/api/orders", keyed(R"("qty":2,"price":3)")), first);
    // One figure differs from the first sale in each case: the quantity, the price, or a discount
    // that was not there before. The refusal names the order already stored under the key.
    for (const std::string line :
         {R"("quantity":3,"selling_price":3)", R"("quantity":2,"selling_price":4)",
          R"("qty":2,"price":3,"item_discount":5)"}) {
        SCOPED_TRACE(line);
        const RouteAnswer answer = request("POST", "/api/orders", keyed(line));
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(answer.value(),
                  json({{"error", fmt::format("This sale was already stored as order #{}; its "
                                              "cart has changed since",
                                              first["id"].get<std::int64_t>())}}));
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(stock(salt), "r:8");
}

// A body is one JSON value with nothing after it but white space: what follows a NUL byte is not
// the end of the text.
TEST_F(OrderRoutes, ABodyWithAnythingAfterItsValueIsRefusedAndWritesNothing) {
    using namespace std::string_literals;
    const std::string sale = order(R"([{"item_id":)" + salt + R"(,"quantity":1,"selling_price":5}])");
    const std::string settings = R"({"bakery_name":"Changed"})";
    const std::string name_before = value("SELECT bakery_name FROM settings");
    // The s suffix keeps the NUL bytes. Built from a plain literal, "\0" would end at its first
    // byte and become an empty trailer, leaving a valid body.
    const std::string trailers[] = {"\0"s, "\0{\"x\":1}"s, " \0 text"s, " x", " {}", ",1"};
    for (const std::string& trailer : trailers) {
        for (const auto& [method, path, body] :
             {std::tuple{"POST", "/api/orders", sale}, std::tuple{"PUT", "/api/settings", settings}}) {
            // Dumping the trailer as JSON escapes the NUL byte, which keeps the trace readable.
            SCOPED_TRACE(std::string(method) + " " + path + " + " + json(trailer).dump());
            const RouteAnswer answer = request(method, path, body + trailer);
            EXPECT_EQ(answer.status, 400) << answer.body;
            EXPECT_TRUE(answer.body.starts_with("Failed to parse the request body as JSON: "))
                << answer.body;
        }
    }
    EXPECT_EQ(stored(), "t:0 0 0 0 0");
    EXPECT_EQ(value("SELECT bakery_name FROM settings"), name_before);
    EXPECT_EQ(stock(salt), "r:10");
    // White space after the value is still the one value.
    ok("POST", "/api/orders", sale + " \r\n");
    // One order, one sale and one cash row: the body has neither taxes nor an order key.
    EXPECT_EQ(stored(), "t:1 1 0 1 0");
}

}  // namespace
}  // namespace tillora::testing
