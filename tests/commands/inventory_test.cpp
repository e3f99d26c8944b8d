/*
 * Runs the inventory commands against a fresh app for each test or table row and compares their
 * answers with the stored rows. Products are added through the catalogue fixture, and SQL then
 * sets up states directly, such as a given stock, a missing stock row or a threshold of NULL. The
 * adjustment tests check the stock figure together with the production table, where an accepted
 * change leaves a row and a refused one must not. The list tests fix which products appear, in
 * what order, and how the short list relates to the full one.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "util/local_date.h"

namespace tillora {
namespace {

using testing::AppHarness;

// The part of a production row that an adjustment fills in. The quantity keeps its sign, while the
// cost is positive for removals too.
struct Movement {
    std::string date;
    double quantity;
    double total_cost;
    std::string notes;
};

// The query sets no order, so it suits tests that expect at most one row for a product.
std::vector<Movement> movements(AppHarness& harness, std::int64_t item_id) {
    auto connection = harness.pool().acquire();
    return db::fetch_all(
        *connection, "SELECT date, quantity, total_cost, notes FROM production WHERE item_id = ?1",
        {item_id}, [](const db::Row& row) {
            return Movement{row.text("date"), row.real("quantity"), row.real("total_cost"),
                            row.text("notes")};
        });
}

TEST(Inventory, AdjustsStockWithinWhatIsThere) {
    struct Case {
        double stock;
        double quantity;
        const char* error;  // "" when accepted
        double after;
    };
    // Taking exactly what is there is accepted, and so is a change of 0, which still leaves a
    // movement. In the first "too large" row the sum, 3.4e308, exceeds the largest double, about
    // 1.8e308.
    const Case cases[] = {
        {5, 0, "", 5},
        {5, -5, "", 0},
        {5, 2.5, "", 7.5},
        {5, -1.25, "", 3.75},
        {5, -5.5, "Cannot remove more than available stock (5)", 5},
        {2.5, -3, "Cannot remove more than available stock (2.5)", 2.5},
        {0, -0.001, "Cannot remove more than available stock (0)", 0},
        {1.7e308, 1.7e308, "Quantity is too large", 1.7e308},
        {0, 1e308, "Quantity is too large", 0},  // its cost, 2e308, is beyond a double
    };
    for (const Case& c : cases) {
        // A new app for each row means that one product and at most one movement exist, so the
        // update below needs no WHERE.
        AppHarness harness;
        const auto id = testing::add_item(harness, "Flour", {{"cost_price", 2}});
        // Written directly, so a starting stock such as 1.7e308 does not have to pass the
        // command's own checks.
        testing::run_sql(harness, "UPDATE stock SET current_quantity = ?1", {c.stock});
        const CommandResult result =
            harness.call("inventory_adjust_stock", {{"itemId", id}, {"quantity", c.quantity}});
        const std::string label = std::to_string(c.stock) + " by " + std::to_string(c.quantity);
        // Checked for both outcomes, since a refusal must leave the stock as it was.
        EXPECT_EQ(testing::stored_stock(harness, id), c.after) << label;
        // Tests the first character, which is zero for the empty text of an accepted row.
        if (*c.error) {
            EXPECT_EQ(result.text, c.error) << label;
            EXPECT_TRUE(movements(harness, id).empty()) << label;
            continue;
        }
        ASSERT_TRUE(result.ok) << label << ": " << result.text;
        EXPECT_EQ(json::parse(result.text), json({{"newStock", c.after}, {"success", true}}))
            << label;
        const auto rows = movements(harness, id);
        ASSERT_EQ(rows.size(), 1u) << label;
        EXPECT_EQ(rows[0].date, local_date_today()) << label;
        EXPECT_EQ(rows[0].quantity, c.quantity) << label;
        // With a cost price of 2, removing 1.25 is recorded as quantity -1.25 and cost 2.5.
        EXPECT_EQ(rows[0].total_cost, 2 * std::abs(c.quantity)) << label;
        EXPECT_EQ(rows[0].notes, "Stock adjustment") << label;
    }
}

TEST(Inventory, AdjustmentNotes) {
    // A missing note and a null one get the default text, but an empty one is a deliberate value
    // and is kept.
    const std::pair<json, const char*> cases[] = {
        {json::object(), "Stock adjustment"},
        {{{"notes", nullptr}}, "Stock adjustment"},
        {{{"notes", ""}}, ""},
        {{{"notes", "damaged"}}, "damaged"},
    };
    for (const auto& [extra, notes] : cases) {
        AppHarness harness;
        const auto id = testing::add_item(harness, "Flour");
        json args = {{"itemId", id}, {"quantity", 1}};
        // Adds the row's fields to the arguments; the empty object leaves them without a notes
        // key.
        args.update(extra);
        harness.ok("inventory_adjust_stock", args);
        EXPECT_EQ(movements(harness, id).at(0).notes, notes) << extra.dump();
    }
}

TEST(Inventory, AdjustRefusesUnknownProducts) {
    AppHarness harness;
    EXPECT_EQ(harness.error("inventory_adjust_stock", {{"itemId", 7}, {"quantity", 1}}),
              "Item not found");
    // The refusal comes before any movement is written.
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM production"), 0);
}

// A product whose stock row is missing reads as stock 0, and an addition creates the row instead
// of answering a figure that was never stored.
TEST(Inventory, ProductWithoutStockRow) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Salt", {{"low_stock_threshold", 0}});
    // Pepper, with stock 3 under a threshold of 50, is low as well. It comes first by name but
    // second by stock, so the two lists below must show opposite orders.
    testing::add_item(harness, "Pepper", {{"low_stock_threshold", 50}});
    testing::run_sql(harness, "UPDATE stock SET current_quantity = 3");
    testing::run_sql(harness, "DELETE FROM stock WHERE item_id = ?1", {id});

    const json overview = harness.ok("inventory_get_all");
    ASSERT_EQ(overview.size(), 2u);
    EXPECT_EQ(overview[1]["name"], "Salt");
    EXPECT_EQ(overview[1]["current_quantity"], 0.0);
    // With no stock row to give a time, the product's creation time stands in.
    EXPECT_EQ(overview[1]["last_updated"],
              harness.ok("items_get_by_id", {{"id", id}})["created_at"]);
    const json low = harness.ok("inventory_get_low_stock");
    // Salt counts as low because its stock of 0 is not above its threshold of 0.
    ASSERT_EQ(low.size(), 2u);
    EXPECT_EQ(low[0]["name"], "Salt");

    EXPECT_EQ(harness.error("inventory_adjust_stock", {{"itemId", id}, {"quantity", -1}}),
              "Cannot remove more than available stock (0)");
    EXPECT_EQ(harness.ok("inventory_adjust_stock", {{"itemId", id}, {"quantity", 4}}),
              json({{"newStock", 4.0}, {"success", true}}));
    EXPECT_EQ(testing::stored_stock(harness, id), 4.0);
}

TEST(Inventory, ListsShowActiveProductsOnly) {
    AppHarness harness;
    const auto at_threshold = testing::add_item(harness, "Eggs", {{"low_stock_threshold", 3}});
    const auto no_threshold = testing::add_item(harness, "Milk");
    const auto above = testing::add_item(harness, "Jam", {{"low_stock_threshold", 3}});
    const auto inactive = testing::add_item(harness, "Old", {{"low_stock_threshold", 100}});
    // Without a threshold a product is never low, whatever its stock.
    testing::run_sql(harness, "UPDATE items SET low_stock_threshold = NULL WHERE id = ?1",
                     {no_threshold});
    testing::run_sql(harness, "UPDATE stock SET current_quantity = 3 WHERE item_id IN (?1, ?2)",
                     {at_threshold, above});
    // Jam ends one above its threshold of 3 while Eggs stay exactly on theirs, which shows that
    // the limit itself counts as low.
    testing::run_sql(harness, "UPDATE stock SET current_quantity = 4 WHERE item_id = ?1", {above});
    // With a threshold of 100 this product would head the low list, so only its status keeps it
    // out.
    harness.ok("items_toggle_status", {{"id", inactive}});

    std::vector<std::string> names;
    for (const json& level : harness.ok("inventory_get_all")) names.push_back(level["name"]);
    // Sorted by name: Milk was added before Jam but follows it here.
    EXPECT_EQ(names, (std::vector<std::string>{"Eggs", "Jam", "Milk"}));
    const json low = harness.ok("inventory_get_low_stock");
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0]["id"], at_threshold);
    EXPECT_EQ(low[0]["current_quantity"], 3.0);

    // The inactive product is still answered alone and still adjusted.
    EXPECT_EQ(harness.ok("inventory_get_by_item", {{"itemId", inactive}})["status"], "inactive");
    EXPECT_EQ(
        harness.ok("inventory_adjust_stock", {{"itemId", inactive}, {"quantity", 2}})["newStock"],
        2.0);
}

// The dashboard shows the head of the low-stock list: the same products in the same order as the
// whole list, cut to the limit, with the whole list's length.
TEST(Inventory, LowStockHeadIsTheListCutToItsLimitWithItsLength) {
    AppHarness harness;
    // With a threshold of 10 for each, Rice at 50 is the only one not low. The others run Milk 0,
    // Salt 1, Eggs 2, Jam 9 by stock.
    const std::pair<const char*, double> products[] = {
        {"Eggs", 2}, {"Milk", 0}, {"Jam", 9}, {"Salt", 1}, {"Rice", 50}};
    for (const auto& [name, stock] : products) {
        const auto id = testing::add_item(harness, name, {{"low_stock_threshold", 10}});
        testing::run_sql(harness, "UPDATE stock SET current_quantity = ?1 WHERE item_id = ?2",
                         {stock, id});
    }
    const json whole = harness.ok("inventory_get_low_stock");
    ASSERT_EQ(whole.size(), 4u);
    const struct {
        std::int64_t limit;
        size_t shown;
    } cases[] = {{1, 1}, {3, 3}, {4, 4}, {8, 4}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        const json head = harness.ok("inventory_get_low_stock_head", {{"limit", c.limit}});
        // The count is the full length for every limit, even when no item is shown.
        EXPECT_EQ(head["count"], 4) << c.limit;
        EXPECT_EQ(head["items"], json(std::vector<json>(whole.begin(), whole.begin() + c.shown)))
            << c.limit;
    }
    EXPECT_EQ(harness.ok("inventory_get_low_stock_head", {{"limit", 1}})["items"][0]["name"],
              "Milk");
}

TEST(Inventory, SingleProductIsWrittenInFieldOrder) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Tea", {{"barcode", "123"}});
    const CommandResult result = harness.call("inventory_get_by_item", {{"itemId", id}});
    ASSERT_TRUE(result.ok) << result.text;
    std::vector<std::string> keys;
    // Parsed as ordered_json because the plain json type sorts its keys and would hide the written
    // order. The value is kept in a variable because items() only refers to it.
    const ordered_json answer = ordered_json::parse(result.text);
    for (const auto& [key, value] : answer.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "category", "cost_price",
                                              "selling_price", "unit_type", "status",
                                              "low_stock_threshold", "barcode", "image_path",
                                              "created_at", "updated_at", "current_quantity"}));
    // An unknown product is answered with null here, not with an error as when adjusting.
    EXPECT_EQ(harness.ok("inventory_get_by_item", {{"itemId", id + 1}}), nullptr);
}

}  // namespace
}  // namespace tillora
