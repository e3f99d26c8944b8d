// The change counters that the pages read before they list rows again: every write through a
// command moves the counters of what it changed, and a read or a refused write moves none.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

// A shop with one stocked product (id 1), one customer (id 1) and one credit order (id 1) of it.
class DataVersions : public ::testing::Test {
  protected:
    // The steps go in this order because the order names product 1 and customer 1, which must
    // exist before it is placed. The ids 1 in the tests rest on each of these being the first row
    // of its kind in a new shop.
    void SetUp() override {
        testing::add_stocked_item(m_harness, "Bread", 1, 2, 50);
        m_harness.ok("customers_create",
                     {{"customer", {{"name", "Amna"}, {"phone", "03001234567"}}}});
        testing::place_order(m_harness, {order_line(1, 2, 2)},
                             {{"payment_method", "credit"}, {"customer_id", 1}});
    }

    // The names of the counters that moved while COMMAND ran.
    std::set<std::string> moved_by(const std::string& command, const json& args) {
        // The command runs between two readings of the counters. A counter is reported once when
        // its number differs at all, so how far it moved does not matter. One that appears only in
        // the second reading makes at() throw rather than pass unseen.
        const json before = m_harness.ok("data_versions");
        // The result is kept in m_last, and call() is used instead of ok(), since some tests
        // expect the command to be refused and look at the outcome afterwards.
        m_last = m_harness.call(command, args);
        const json after = m_harness.ok("data_versions");
        std::set<std::string> moved;
        for (const auto& [name, version] : after.items()) {
            if (before.at(name) != version) moved.insert(name);
        }
        return moved;
    }

    AppHarness m_harness;
    CommandResult m_last;
};

// The names are compared as a whole list, in the order in which the answer gives them, so a
// counter added, dropped or renamed fails here until the list is brought into line.
TEST_F(DataVersions, AnswersOneNumberForEachKindOfListedData) {
    const json versions = m_harness.ok("data_versions");
    std::vector<std::string> names;
    for (const auto& [name, version] : versions.items()) {
        names.push_back(name);
        EXPECT_TRUE(version.is_number_integer()) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"catalogue", "customers", "orders", "stock"}));
}

TEST_F(DataVersions, EveryWriteMovesTheCountersOfWhatItChanged) {
    // The return gives back one of the two breads of order 1: 1 at 2 makes 2. It keeps the name
    // Bread, under which the order was placed, though items_update has renamed the product by the
    // time it runs.
    const json product = {{"name", "Bun"}, {"category", "General"}, {"selling_price", 3}};
    const json return_data = {{"order_id", 1},
                              {"return_type", "partial"},
                              {"items",
                               {{{"item_id", 1},
                                 {"item_name", "Bread"},
                                 {"quantity", 1},
                                 {"unit_price", 2},
                                 {"total_amount", 2}}}}};
    struct Case {
        const char* command;
        json args;
        std::set<std::string> moved;  // at least these
    };
    // The cases share one shop and run from top to bottom. orders_create makes order 2, which
    // orders_update_payment and then orders_delete work on, so moving a case can break those after
    // it.
    const std::vector<Case> cases = {
        {"items_create", {{"item", product}}, {"catalogue"}},
        {"items_update",
         {{"id", 1},
          {"item", {{"name", "Brown bread"}, {"category", "General"}, {"unit_type", "piece"}}}},
         {"catalogue"}},
        {"items_toggle_status", {{"id", 1}}, {"catalogue"}},
        {"categories_add", {{"name", "Drinks"}}, {"catalogue"}},
        {"inventory_adjust_stock", {{"itemId", 1}, {"quantity", 5}}, {"stock"}},
        {"production_create",
         {{"entry", {{"item_id", 1}, {"date", "2026-03-01"}, {"quantity", 4}}}},
         {"stock"}},
        {"orders_create",
         {{"orderData",
           {{"items", {order_line(1, 1, 2)}}, {"payment_method", "cash"}, {"date", "2026-03-01"}}}},
         {"orders", "stock"}},
        {"credit_pay_full", {{"orderId", 1}}, {"orders"}},
        {"returns_create", {{"orderData", return_data}}, {"orders", "stock"}},
        {"orders_update_payment", {{"id", 2}, {"method", "card"}}, {"orders"}},
        {"orders_delete", {{"id", 2}}, {"orders", "stock"}},
        {"customers_create",
         {{"customer", {{"name", "Bilal"}, {"phone", "03007654321"}}}},
         {"customers"}},
        {"customers_update",
         {{"id", 1}, {"customer", {{"name", "Amna B"}, {"phone", "03001234567"}}}},
         {"customers"}},
    };
    for (const Case& c : cases) {
        const std::set<std::string> moved = moved_by(c.command, c.args);
        // A failed command stops the test here, because later cases build on what earlier ones
        // wrote.
        ASSERT_TRUE(m_last.ok) << c.command << ": " << m_last.text;
        // Only the listed counters are looked for; a command may move others as well without
        // failing.
        for (const std::string& name : c.moved) {
            EXPECT_TRUE(moved.contains(name)) << c.command << " left " << name << " as it was";
        }
    }
}

TEST_F(DataVersions, AReadOrARefusedWriteMovesNone) {
    struct Case {
        const char* command;
        json args;
        // True when the command must fail. The reads succeed and the writes are turned down, yet
        // both must leave the counters alone.
        bool refused;
    };
    // The two stock cases ask for 1000 of a product stocked with 50, once as an adjustment and
    // once as an order.
    const Case cases[] = {
        {"items_get_all", json::object(), false},
        {"items_get_active", json::object(), false},
        {"inventory_get_low_stock_head", {{"limit", 8}}, false},
        {"orders_get_by_date_range", {{"start", "2026-01-01"}, {"end", "2026-12-31"}}, false},
        {"inventory_adjust_stock", {{"itemId", 1}, {"quantity", -1000}}, true},
        {"orders_create",
         {{"orderData", {{"items", {order_line(1, 1000, 2)}}, {"payment_method", "cash"}}}},
         true},
        {"items_create", {{"item", {{"name", "Bread"}, {"category", "General"}}}}, true},
    };
    for (const Case& c : cases) {
        // The set must be exactly empty, unlike the check for writes, which accepts extra names.
        // moved_by has to run before the next check, as it is what fills m_last.
        EXPECT_EQ(moved_by(c.command, c.args), std::set<std::string>{}) << c.command;
        EXPECT_EQ(m_last.ok, !c.refused) << c.command << ": " << m_last.text;
    }
}

}  // namespace
}  // namespace tillora
