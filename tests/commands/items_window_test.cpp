// The product list read a window at a time: the filters, every sort in both directions, the
// window's bounds, the refusals, and the same answer from a client terminal as from its server.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::names_of;

// Starts from a window without filters and lets a test replace or add fields. The stock level is
// not among the defaults because it may be left out, whereas a missing sort is refused.
json window_args(json fields = json::object()) {
    json args = {{"search", ""},       {"category", ""}, {"status", ""}, {"sort", ""},
                 {"direction", "asc"}, {"offset", 0},    {"limit", 50}};
    args.update(fields);
    return args;
}

// Five products in three categories, whose names, categories and units differ in case, so that
// the byte order of the list and the case-blind order of the columns differ; "Cake" is inactive.
void add_catalogue(AppHarness& harness) {
    struct Product {
        const char* name;
        const char* category;
        double cost;
        double price;
        const char* unit;
        json barcode;
        double stock;
        int threshold;
    };
    // The order of the rows gives the ids 1 to 5. Cost times stock is 10, 0, 48, 1 and 30. Against
    // their thresholds Bread and Banana are low, apple is out, Cake and milk are ok. The barcode
    // "3%3" is there for the search for a percent sign, and the null one for sorting.
    const Product products[] = {
        {"Bread", "Bakery", 2, 3, "piece", "111", 5, 10},
        {"apple", "fruit", 1.5, 2, "kg", nullptr, 0, 10},
        {"Cake", "Bakery", 4, 6, "piece", "222", 12, 10},
        {"Banana", "fruit", 0.5, 1, "kg", "3%3", 2, 10},
        {"milk", "Dairy", 1, 1.5, "litre", "444", 30, 20},
    };
    for (const Product& p : products) {
        const auto id = testing::add_item(harness, p.name,
                                          {{"category", p.category},
                                           {"cost_price", p.cost},
                                           {"selling_price", p.price},
                                           {"unit_type", p.unit},
                                           {"barcode", p.barcode},
                                           {"low_stock_threshold", p.threshold}});
        // The stock is set directly in its table because a created product starts at zero.
        testing::run_sql(harness, "UPDATE stock SET current_quantity = ?1 WHERE item_id = ?2",
                         {p.stock, id});
    }
    testing::run_sql(harness, "UPDATE items SET status = 'inactive' WHERE name = 'Cake'");
}

// GoogleTest makes a new fixture object for each test, so each one gets its own database with the
// five products.
class ItemsWindow : public ::testing::Test {
  protected:
    void SetUp() override { add_catalogue(m_harness); }
    AppHarness m_harness;
};

TEST_F(ItemsWindow, EachSortOrdersTheWholeListAndTurnsItRoundWhenDescending) {
    struct Case {
        const char* sort;
        std::vector<std::string> ascending;
    };
    // Without a sort the list goes by category and then name in byte order, which puts "Banana"
    // before "apple"; the sorts by name and category ignore case. Ties matter too: four products
    // share the threshold 10 and stay in the order of their ids, and the four active ones in the
    // sort by status keep the order of the unsorted list. A missing barcode comes first.
    const Case cases[] = {
        {"", {"Bread", "Cake", "milk", "Banana", "apple"}},
        {"id", {"Bread", "apple", "Cake", "Banana", "milk"}},
        {"barcode", {"apple", "Bread", "Cake", "Banana", "milk"}},
        {"name", {"apple", "Banana", "Bread", "Cake", "milk"}},
        {"category", {"Bread", "Cake", "milk", "apple", "Banana"}},
        {"cost_price", {"Banana", "milk", "apple", "Bread", "Cake"}},
        {"selling_price", {"Banana", "milk", "apple", "Bread", "Cake"}},
        {"unit_type", {"apple", "Banana", "milk", "Bread", "Cake"}},
        {"stock", {"apple", "Banana", "Bread", "Cake", "milk"}},
        {"status", {"Bread", "milk", "Banana", "apple", "Cake"}},
        {"low_stock_threshold", {"Bread", "apple", "Cake", "Banana", "milk"}},
        {"stock_value", {"apple", "Banana", "Bread", "milk", "Cake"}},
    };
    for (const Case& c : cases) {
        const json asc = m_harness.ok("items_get_window", window_args({{"sort", c.sort}}));
        EXPECT_EQ(names_of(asc["items"]), c.ascending) << c.sort;
        EXPECT_EQ(asc["total"], 5) << c.sort;
        std::vector<std::string> descending = c.ascending;
        // Descending is the exact reverse, ties included: by threshold it gives milk, Banana,
        // Cake, apple, Bread.
        std::reverse(descending.begin(), descending.end());
        const json desc = m_harness.ok("items_get_window",
                                       window_args({{"sort", c.sort}, {"direction", "desc"}}));
        EXPECT_EQ(names_of(desc["items"]), descending) << c.sort;
    }
}

TEST_F(ItemsWindow, FiltersAndBoundsChooseTheRowsAndTheTotalCountsEveryMatch) {
    struct Case {
        json fields;
        std::vector<std::string> names;
        int total;
    };
    // The search looks inside name, barcode and category without regard to case, so "a" finds milk
    // through "Dairy". Here "%" and "_" are plain characters: "%" finds just the barcode "3%3" and
    // "_" nothing. The category filter is exact, so "Fruit" finds nothing. A product that is out
    // does not count as low. In the last row the active names in order are apple, Banana, Bread,
    // milk; offset 1 and limit 1 give Banana, and the total is 4.
    const Case cases[] = {
        {{{"search", "AN"}}, {"Banana"}, 1},
        {{{"search", "11"}}, {"Bread"}, 1},
        {{{"search", "dair"}}, {"milk"}, 1},
        {{{"search", "%"}}, {"Banana"}, 1},
        {{{"search", "_"}}, {}, 0},
        {{{"search", "a"}, {"status", "active"}}, {"Bread", "milk", "Banana", "apple"}, 4},
        {{{"search", "b"}, {"status", "active"}}, {"Bread", "Banana"}, 2},
        {{{"category", "fruit"}}, {"Banana", "apple"}, 2},
        {{{"category", "Fruit"}}, {}, 0},
        {{{"status", "active"}}, {"Bread", "milk", "Banana", "apple"}, 4},
        {{{"status", "inactive"}}, {"Cake"}, 1},
        {{{"category", "Bakery"}, {"status", "active"}}, {"Bread"}, 1},
        {{{"stock_level", "low"}}, {"Bread", "Banana"}, 2},
        {{{"stock_level", "ok"}}, {"Cake", "milk"}, 2},
        {{{"stock_level", "ok"}, {"status", "active"}}, {"milk"}, 1},
        {{{"stock_level", "out"}, {"search", "APP"}}, {"apple"}, 1},
        {{{"stock_level", ""}, {"category", "fruit"}}, {"Banana", "apple"}, 2},
        {{{"offset", 1}, {"limit", 2}}, {"Cake", "milk"}, 5},
        {{{"offset", 3}}, {"Banana", "apple"}, 5},
        {{{"offset", 5}}, {}, 5},
        {{{"offset", 1'000'000}}, {}, 5},
        {{{"limit", 1}}, {"Bread"}, 5},
        {{{"limit", 500}}, {"Bread", "Cake", "milk", "Banana", "apple"}, 5},
        {{{"offset", 1}, {"limit", 1}, {"status", "active"}, {"sort", "name"}}, {"Banana"}, 4},
    };
    for (const Case& c : cases) {
        const json answer = m_harness.ok("items_get_window", window_args(c.fields));
        EXPECT_EQ(names_of(answer["items"]), c.names) << c.fields;
        // The total is taken before offset and limit, so it stays 5 even where the window lies
        // past the end and holds no rows.
        EXPECT_EQ(answer["total"], c.total) << c.fields;
    }
}

TEST_F(ItemsWindow, CountsAreOfTheWholeCatalogue) {
    // The inactive "Cake" is among the items but not among the active.
    EXPECT_EQ(m_harness.ok("items_get_counts"), (json{{"items", 5}, {"active", 4}}));
}

TEST_F(ItemsWindow, RowsHaveTheShapeOfTheWholeList) {
    // 500 is the largest limit allowed and covers all five products, so the window must equal the
    // whole list in fields and in order.
    const json window = m_harness.ok("items_get_window", window_args({{"limit", 500}}));
    EXPECT_EQ(window["items"], m_harness.ok("items_get_all"));
}

TEST_F(ItemsWindow, RefusesArgumentsOutsideTheirListsAndBounds) {
    struct Case {
        json fields;
        const char* error;
    };
    // Each word must match its list exactly, in case and in spaces. Empty text is allowed for the
    // sort, status and stock level but not for the direction. The limits 0 and 501 lie just
    // outside the range, whose ends 1 and 500 are accepted in the test of the filters.
    const Case cases[] = {
        {{{"sort", "price"}}, "Products cannot be sorted by \"price\""},
        {{{"sort", "Name"}}, "Products cannot be sorted by \"Name\""},
        {{{"sort", "name "}}, "Products cannot be sorted by \"name \""},
        {{{"sort", "name; DROP TABLE items"}},
         "Products cannot be sorted by \"name; DROP TABLE items\""},
        {{{"sort", "i.name"}}, "Products cannot be sorted by \"i.name\""},
        {{{"direction", "ascending"}}, "Unknown sort direction \"ascending\": use asc or desc"},
        {{{"direction", ""}}, "Unknown sort direction \"\": use asc or desc"},
        {{{"direction", "DESC"}}, "Unknown sort direction \"DESC\": use asc or desc"},
        {{{"status", "all"}}, "Unknown product status \"all\": use active, inactive or nothing"},
        {{{"status", "Active"}},
         "Unknown product status \"Active\": use active, inactive or nothing"},
        {{{"stock_level", "LOW"}}, "Unknown stock level \"LOW\": use out, low, ok or nothing"},
        {{{"stock_level", "all"}}, "Unknown stock level \"all\": use out, low, ok or nothing"},
        {{{"offset", -1}}, "The offset cannot be negative"},
        {{{"limit", 0}}, "The limit must be from 1 to 500 rows"},
        {{{"limit", 501}}, "The limit must be from 1 to 500 rows"},
        {{{"limit", -5}}, "The limit must be from 1 to 500 rows"},
    };
    // Taken before the refused calls and compared after them, so that text such as the DROP TABLE
    // sort is shown to have changed nothing.
    const std::string before = m_harness.call("items_get_all").text;
    for (const Case& c : cases) {
        EXPECT_EQ(m_harness.error("items_get_window", window_args(c.fields)), c.error) << c.fields;
    }
    // An empty sort means the default order, but the key itself must be there. Only the failure is
    // checked here, not its words.
    json missing = window_args();
    missing.erase("sort");
    EXPECT_FALSE(m_harness.call("items_get_window", missing).ok);
    EXPECT_EQ(m_harness.call("items_get_all").text, before);
}

// The stock page's figures count the active products at each stock level, the level a window
// filters by, and add up each one's stock value rounded to the cent.
TEST_F(ItemsWindow, StockFiguresCountTheActiveProductsAtEachLevel) {
    // The value is 10 for Bread, 0 for apple, 1 for Banana and 30 for milk, 41 together. Cake's 48
    // is left out because it is inactive; its category is still listed through Bread.
    EXPECT_EQ(m_harness.ok("inventory_get_figures"),
              (json{{"items", 4},
                    {"ok", 1},
                    {"low", 2},
                    {"out", 1},
                    {"value", 41.0},
                    {"categories", {"Bakery", "Dairy", "fruit"}}}));
    // The names of the levels are also the keys of the figures, so each count can be compared with
    // the total of the window filtered by that level.
    for (const char* level : {"ok", "low", "out"}) {
        const json window = m_harness.ok(
            "items_get_window", window_args({{"status", "active"}, {"stock_level", level}}));
        EXPECT_EQ(window["total"], m_harness.ok("inventory_get_figures")[level]) << level;
    }
    // 1.005 a piece: each product's value is rounded before the sum.
    testing::run_sql(m_harness,
                     "UPDATE items SET cost_price = 0.335 WHERE name IN ('Bread', 'milk')");
    // Three pieces of each: Bread and milk come to 1.005 and round to 1.01 each, apple gives 4.5
    // and Banana 1.5, so the sum is 8.02. Rounding only the sum would give 8.01.
    testing::run_sql(m_harness, "UPDATE stock SET current_quantity = 3");
    EXPECT_EQ(m_harness.ok("inventory_get_figures")["value"], 8.02);
}

// A client terminal's window comes from its server, the rows, total and figures as the server's
// own page gets them, and a refusal in the server's words.
TEST(ItemsWindowClientMode, AClientTerminalGetsTheServersWindow) {
    AppHarness server;
    // Only the server gets products. The terminal's own catalogue stays empty, so rows in its
    // answers must have come from the server.
    add_catalogue(server);
    const std::string url = server.start_lan_server();
    // An empty address means that the server did not start, and the rest of the test could not run
    // without it.
    ASSERT_FALSE(url.empty());
    AppHarness till;
    // The terminal must be switched to client mode, with the server's address and key, before the
    // first question.
    till.ok("connection_set_mode",
            {{"mode", "client"}, {"serverUrl", url}, {"pairingKey", server.lan_key()}});
    // A window without filters, a search with a space and a percent sign in it, and a window in
    // which filters and bounds are combined.
    const json asked[] = {
        window_args(),
        window_args({{"search", "a b%"}, {"sort", "stock"}, {"direction", "desc"}}),
        window_args({{"category", "fruit"}, {"status", "active"}, {"offset", 1}, {"limit", 1}}),
    };
    for (const json& args : asked) {
        // Rows and total are compared as one object with what the server gives for the same
        // arguments.
        EXPECT_EQ(till.ok("items_get_window", args), server.ok("items_get_window", args)) << args;
    }
    EXPECT_EQ(till.error("items_get_window", window_args({{"sort", "name desc"}})),
              "Products cannot be sorted by \"name desc\"");
    // Guards against two empty answers passing as equal: the five products exist on the server
    // alone.
    EXPECT_EQ(till.ok("items_get_window", window_args())["total"], 5);
    EXPECT_EQ(till.ok("inventory_get_figures"), server.ok("inventory_get_figures"));
    EXPECT_EQ(till.ok("items_get_counts"), server.ok("items_get_counts"));
}

}  // namespace
}  // namespace tillora
