#include <fmt/format.h>

#include "services/lan_server/route_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora::testing {
namespace {

// A shop of one product (id 1, cost 2) with ten in stock from one production entry (id 1), one
// cash-book entry (id 1) and one single sale (id 1) with its cash-book row.
class LanHttp : public LanRouteTest {
  protected:
    void SetUp() override {
        LanRouteTest::SetUp();
        ok("POST", "/api/items", R"({"name":"Bread","cost_price":2,"selling_price":3})");
        ok("POST", "/api/production", R"({"item_id":1,"quantity":10,"date":"2026-03-01"})");
        ok("POST", "/api/cash-flow", cash_entry("5"));
        ok("POST", "/api/sales", sale("1", "3"));
    }
    static std::string cash_entry(const char* amount) {
        return fmt::format(R"({{"date":"2026-03-01","type":"IN","amount":{}}})", amount);
    }
    static std::string sale(const char* quantity, const char* price) {
        return fmt::format(
            R"({{"item_id":1,"date":"2026-03-01","quantity":{},"selling_price":{}}})", quantity,
            price);
    }
};

// Every refusal of what a peer sent answers 400 with the terminal's text, on the routes whose
// service answers its refusals itself and on those whose shared writes refuse a figure or a text,
// and writes nothing; a figure at the bound is the near miss that is stored.
TEST_F(LanHttp, AnInputRefusalOfAWriteRouteAnswers400AndWritesNothing) {
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        const char* error;
    };
    const std::string long_name = fmt::format(R"({{"name":"{}"}})", std::string(201, 'n'));
    const char* const too_long = "Name is too long (at most 200 characters)";
    const Case cases[] = {
        {"POST", "/api/items", R"({"name":"Cake","selling_price":1e13})", "Amount is too large"},
        {"PUT", "/api/items/1", R"({"name":"Bread","category":"G","cost_price":1e13})",
         "Amount is too large"},
        {"PATCH", "/api/items/1/stock", R"({"quantity":2e12})", "Quantity is too large"},
        {"POST", "/api/stock/1/adjust", R"({"quantity":2e12})", "Quantity is too large"},
        {"POST", "/api/production", R"({"item_id":1,"quantity":2e12})", "Quantity is too large"},
        {"PUT", "/api/production/1", R"({"quantity":2e12})", "Quantity is too large"},
        {"POST", "/api/cash-flow", cash_entry("1e13"), "Amount is too large"},
        {"POST", "/api/cashflow", cash_entry("1000000000000.01"), "Amount is too large"},
        {"PUT", "/api/cash-flow/1", cash_entry("1.7976931348623157e308"), "Amount is too large"},
        {"POST", "/api/sales", sale("1", "1.5e12"), "Amount is too large"},
        {"PUT", "/api/sales/1", sale("1", "1e308"), "Amount is too large"},
        {"POST", "/api/orders",
         R"({"date":"2026-03-01","items":[{"item_id":1,"quantity":1,"selling_price":1e13}]})",
         "Amount is too large"},
        {"POST", "/api/customers", long_name, too_long},
        {"POST", "/api/taxes", long_name, too_long},
        {"PUT", "/api/categories/1", long_name, too_long},
    };
    for (const Case& c : cases) {
        const std::string label = fmt::format("{} {} {}", c.method, c.path, c.body);
        const auto before = full_dump(harness.pool());
        const RouteAnswer answer = request(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, 400) << label << ": " << answer.body;
        EXPECT_EQ(answer.value(), json({{"error", c.error}})) << label;
        EXPECT_EQ(full_dump(harness.pool()), before) << label;
    }
    expect_cases({
        {"POST", "/api/cash-flow", cash_entry("1000000000000"), 200, {{"id", 3}}},
        {"PUT",
         "/api/items/1",
         R"({"name":"Bread","category":"G","unit_type":"kg","cost_price":1000000000000})",
         200,
         {{"success", true}}},
    });
}

}  // namespace
}  // namespace tillora::testing
