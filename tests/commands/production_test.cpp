/*
 * Exercises the production commands: creating, updating, deleting and reading entries, and the
 * stock they move. Creating raises the product's stock, deleting lowers it again, and updating
 * applies only the difference; a refused command must leave both tables unchanged. Most tests loop
 * over a case table with a new harness per case, so the first item and the first entry both get id
 * 1. Stock levels and odd rows that the commands would not produce are set with SQL after the
 * entries exist.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;

// Builds the smallest valid entry. Notes, cost and unit_cost are left out, and tests add them when
// they matter.
json entry(std::int64_t item_id, double quantity, const char* date = "2026-03-01") {
    return {{"item_id", item_id}, {"date", date}, {"quantity", quantity}};
}

TEST(Production, CreateChecksInOrder) {
    struct Case {
        json entry;  // item 1 exists, cost 2.5, stock 0
        const char* error;
    };
    // The first case breaks two rules at once, an empty date and a zero quantity, and the date
    // error must win. "+024-01-15" has the right length but a sign where a digit belongs. 2024 is
    // a leap year and 2023 is not, which decides the two February 29 cases.
    const Case cases[] = {
        {{{"item_id", 1}, {"date", ""}, {"quantity", 0}}, "Date is required"},
        {entry(1, 0), "Quantity must be a valid positive number"},
        {entry(1, -1), "Quantity must be a valid positive number"},
        {entry(99, 3), "Item not found"},
        {entry(1, 3, "20240115"), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 3, "2024-02-30"), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 3, "2023-02-29"), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 3, "2024-1-15"), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 3, "2024-01-15 "), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 3, "2024-13-01"), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 3, "+024-01-15"), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 1e308), "Quantity is too large"},  // its cost, 2.5e308, is beyond a double
        {entry(1, 0.5), ""},
        {entry(1, 0.5, "2024-02-29"), ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        // The cases have item id 1 written in, so a different id would make them test the wrong
        // thing; hence ASSERT.
        ASSERT_EQ(testing::add_item(harness, "Bread", {{"cost_price", 2.5}}), 1);
        // Uses call, which returns failures as well as successes, because the expected outcome
        // varies by case.
        const CommandResult result = harness.call("production_create", {{"entry", c.entry}});
        if (*c.error) {
            EXPECT_EQ(result.text, c.error) << c.entry.dump();
            EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM production"), 0)
                << c.entry.dump();
            EXPECT_EQ(testing::stored_stock(harness, 1), 0.0) << c.entry.dump();
        } else {
            EXPECT_TRUE(result.ok) << c.entry.dump() << ": " << result.text;
            // Both accepted cases produce 0.5 on a stock of 0.
            EXPECT_EQ(testing::stored_stock(harness, 1), 0.5) << c.entry.dump();
        }
    }
}

// Texts and dates that update refuses leave the entry and the stock as they were.
TEST(Production, UpdateRefusesBadDatesLongNotesAndOverflowingStock) {
    struct Case {
        json entry;
        const char* error;
    };
    json long_notes = entry(1, 3);
    // One character over the limit of 2000.
    long_notes["notes"] = std::string(2001, 'n');
    // An empty date gets the format error here, where create answers "Date is required". With
    // 1.7e308 already in stock, moving the entry from 1 to 1.7e308 would bring the stock to about
    // 3.4e308, beyond the largest double of about 1.8e308. Overlong notes are reported as an
    // invalid argument, with the command's name in the message.
    const Case cases[] = {
        {entry(1, 3, "20240115"), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 3, ""), "Date must be a real date written YYYY-MM-DD"},
        {entry(1, 1.7e308), "Quantity is too large"},
        {long_notes,
         "invalid args `entry` for command `production_update`: Notes is too long (at most 2000 "
         "characters)"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto id = testing::add_item(harness, "Bread");
        harness.ok("production_create", {{"entry", entry(id, 1)}});
        // Set after the entry is created, so it replaces the stock of 1 that the entry left.
        testing::run_sql(harness, "UPDATE stock SET current_quantity = 1.7e308");
        EXPECT_EQ(harness.error("production_update", {{"id", 1}, {"entry", c.entry}}), c.error)
            << c.entry.dump();
        EXPECT_EQ(testing::stored_stock(harness, id), 1.7e308) << c.entry.dump();
        // For the two bad dates this proves that the stored date survived. The other cases send
        // the same date, so there it shows only that the row still exists.
        EXPECT_EQ(
            testing::count_of(harness, "SELECT COUNT(*) FROM production WHERE date = '2026-03-01'"),
            1)
            << c.entry.dump();
    }
}

// A cost beyond the largest number would be stored as infinity and poison every total after it.
TEST(Production, UpdateRefusesACostThatOverflows) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Bread");
    harness.ok("production_create", {{"entry", entry(id, 1)}});
    // The price rises after the entry was made, so the update must cost at the current price: 1e10
    // x 1e300 is 1e310, too large for a double.
    testing::run_sql(harness, "UPDATE items SET cost_price = 1e300");
    EXPECT_EQ(harness.error("production_update", {{"id", 1}, {"entry", entry(id, 1e10)}}),
              "Quantity is too large");
    EXPECT_EQ(testing::stored_stock(harness, id), 1);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM production WHERE quantity = 1"), 1);
}

TEST(Production, CreateCostsTheProductAndRaisesItsStock) {
    AppHarness harness;
    // Takes item id 1, so Bread gets 2 while its first entry gets 1. A mix-up of the two ids would
    // then show in the answer.
    testing::add_item(harness, "Other");
    const auto id = testing::add_item(harness, "Bread", {{"cost_price", 2.5}});
    json sent = entry(id, 4);
    sent["cost"] = 99;  // the page sends it; only the product's cost price counts
    // The total is 4 x 2.5 = 10; the sent cost of 99 has no effect.
    const json saved = harness.ok("production_create", {{"entry", sent}});
    EXPECT_EQ(saved, json({{"id", 1},
                           {"item_id", id},
                           {"date", "2026-03-01"},
                           {"quantity", 4.0},
                           {"total_cost", 10.0},
                           {"notes", nullptr},
                           {"item_name", "Bread"}}));
    EXPECT_EQ(testing::stored_stock(harness, id), 4.0);

    // A product that lost its stock row gets one holding the produced quantity.
    testing::run_sql(harness, "DELETE FROM stock WHERE item_id = ?1", {id});
    json noted = entry(id, 3);
    noted["notes"] = "night shift";
    EXPECT_EQ(harness.ok("production_create", {{"entry", noted}})["notes"], "night shift");
    // The new row starts at 3, not at 7, since the earlier 4 went with the deleted row.
    EXPECT_EQ(testing::stored_stock(harness, id), 3.0);
}

// A quantity is taken at 3 places and its cost stored at the cent: 0.333 x 287.17 is 95.62761.
TEST(Production, QuantitiesKeepThreePlacesAndCostsAreStoredAtTheCent) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Saffron", {{"cost_price", 287.17}});
    const json saved = harness.ok("production_create", {{"entry", entry(id, 0.33333)}});
    EXPECT_EQ(saved["quantity"], 0.333);
    EXPECT_EQ(saved["total_cost"], 95.63);
    // Raising the stock this way also records a production entry, which is the second row checked
    // below. 1.1254 becomes 1.125, and 1.125 x 287.17 = 323.06625 is stored as 323.07. The
    // expected stock is written as a sum so that it carries the same floating-point result as the
    // addition in the command.
    EXPECT_EQ(harness.ok("inventory_adjust_stock", {{"itemId", id}, {"quantity", 1.1254}}),
              json({{"newStock", 0.333 + 1.125}, {"success", true}}));
    EXPECT_EQ(
        testing::rows_of(harness.pool(), "SELECT quantity, total_cost FROM production ORDER BY id"),
        (std::vector<std::string>{"r:0.333 | r:95.63", "r:1.125 | r:323.07"}));
}

// The stock dialog sends the unit cost it shows; an entry without one is costed at the cost price.
TEST(Production, CreateCostsTheSentUnitCostAtTheCent) {
    struct Case {
        json unit_cost;  // null: not sent
        double quantity;
        const char* error;
        const char* row;  // the stored quantity and total cost
    };
    // 12.49 x 1.5 = 18.735 rounds up to 18.74. A sent cost of 0 is used as it is and does not fall
    // back to the cost price of 2.5, which applies only when no unit cost is sent: 1.5 x 2.5 =
    // 3.75.
    const Case cases[] = {
        {12.5, 1.5, "", "r:1.5 | r:18.75"},
        {12.49, 1.5, "", "r:1.5 | r:18.74"},  // 18.735
        {nullptr, 1.5, "", "r:1.5 | r:3.75"},
        {0, 2.375, "", "r:2.375 | r:0"},
        {-0.01, 1.5, "Unit cost must not be negative", ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto id = testing::add_item(harness, "Flour", {{"cost_price", 2.5}});
        json sent = entry(id, c.quantity);
        // A null case leaves the key out entirely instead of sending null.
        if (!c.unit_cost.is_null()) sent["unit_cost"] = c.unit_cost;
        const CommandResult result = harness.call("production_create", {{"entry", sent}});
        if (*c.error) {
            EXPECT_EQ(result.text, c.error) << sent.dump();
            EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM production"), 0);
            EXPECT_EQ(testing::stored_stock(harness, id), 0.0);
            continue;
        }
        ASSERT_TRUE(result.ok) << sent.dump() << ": " << result.text;
        EXPECT_EQ(testing::rows_of(harness.pool(), "SELECT quantity, total_cost FROM production"),
                  std::vector<std::string>{c.row})
            << sent.dump();
        EXPECT_EQ(testing::stored_stock(harness, id), c.quantity) << sent.dump();
    }
}

TEST(Production, DeleteTakesTheQuantityOffWithoutGoingBelowZero) {
    struct Case {
        double produced;
        double stock_before;
        double stock_after;
    };
    // The quantity is subtracted and the result held at zero: 3 - 5 gives 0 and 7 - 5 gives 2.
    // Deleting a negative entry raises the stock, 1 + 2 = 3.
    const Case cases[] = {{5, 3, 0}, {5, 7, 2}, {-2, 1, 3}};
    for (const Case& c : cases) {
        AppHarness harness;
        const auto id = testing::add_item(harness, "Bread");
        // Inserted with SQL because production_create refuses negative quantities. This does not
        // touch the stock, which the next statement sets.
        testing::run_sql(harness,
                         "INSERT INTO production (item_id, date, quantity, total_cost) VALUES (?1, "
                         "'2026-03-01', ?2, 0)",
                         {id, c.produced});
        testing::run_sql(harness, "UPDATE stock SET current_quantity = ?1", {c.stock_before});
        EXPECT_EQ(harness.ok("production_delete", {{"id", 1}}), json({{"success", true}}))
            << c.produced;
        EXPECT_EQ(testing::stored_stock(harness, id), c.stock_after) << c.produced;
        EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM production"), 0) << c.produced;
    }
}

// The stock moves by the net change of the entry.
TEST(Production, UpdateMovesStockByTheNetChange) {
    struct Case {
        const char* label;
        double old_quantity;
        bool to_other_product;
        double new_quantity;
        double stock_a_before;
        double stock_a_after;
        double stock_b_after;  // B starts at 1
    };
    // The first case guards the order of the arithmetic: taking 5 off a stock of 2, stopping at
    // zero and adding 5 back would give 5, but a net change of 0 must leave 2. Lowering 5 to 1
    // with 2 in stock stops at 0. When the entry moves to B, A loses the old 5 and B gains the new
    // 7 on top of its 1.
    const Case cases[] = {
        {"unchanged, below the entry", 5, false, 5, 2, 2, 1},
        {"raised", 5, false, 8, 6, 9, 1},
        {"lowered", 5, false, 2, 6, 3, 1},
        {"lowered past the stock", 5, false, 1, 2, 0, 1},
        {"moved to B, A clamped", 5, true, 7, 3, 0, 8},
        {"moved to B", 5, true, 7, 9, 4, 8},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const auto a = testing::add_item(harness, "A", {{"cost_price", 1}});
        const auto b = testing::add_item(harness, "B", {{"cost_price", 1.5}});
        const json created = harness.ok("production_create", {{"entry", entry(a, c.old_quantity)}});
        // Overrides the stock that creating the entry has just raised, so each case starts from
        // its own level.
        testing::run_sql(harness, "UPDATE stock SET current_quantity = ?1 WHERE item_id = ?2",
                         {c.stock_a_before, a});
        testing::run_sql(harness, "UPDATE stock SET current_quantity = 1 WHERE item_id = ?1", {b});
        const auto target = c.to_other_product ? b : a;
        json changed = entry(target, c.new_quantity, "2026-03-02");
        changed["notes"] = "fixed";
        const json answer =
            harness.ok("production_update", {{"id", created["id"]}, {"entry", changed}});
        // The cost follows the product the entry now belongs to: 7 of B at 1.5 make 10.5. Unlike
        // create, update answers without item_name, which is why the name is checked through the
        // listing below.
        EXPECT_EQ(answer, json({{"id", created["id"]},
                                {"item_id", target},
                                {"date", "2026-03-02"},
                                {"quantity", c.new_quantity},
                                {"total_cost", (c.to_other_product ? 1.5 : 1.0) * c.new_quantity},
                                {"notes", "fixed"}}))
            << c.label;
        EXPECT_EQ(testing::stored_stock(harness, a), c.stock_a_after) << c.label;
        EXPECT_EQ(testing::stored_stock(harness, b), c.stock_b_after) << c.label;
        // The entry must now be found under its new date, with the name of the product it was
        // moved to.
        const json listed = harness.ok("production_get_by_date", {{"date", "2026-03-02"}});
        ASSERT_EQ(listed.size(), 1u) << c.label;
        EXPECT_EQ(listed[0]["item_name"], c.to_other_product ? "B" : "A") << c.label;
    }
}

TEST(Production, MissingEntriesChangeNothing) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Bread");
    harness.ok("production_create", {{"entry", entry(id, 2)}});
    EXPECT_EQ(harness.error("production_update", {{"id", 9}, {"entry", entry(id, 5)}}),
              "Production entry not found");
    EXPECT_EQ(harness.error("production_delete", {{"id", 9}}), "Production entry not found");
    // The entry exists but the product does not, so the old product must keep its stock of 2 and
    // the entry its quantity.
    EXPECT_EQ(harness.error("production_update", {{"id", 1}, {"entry", entry(99, 5)}}),
              "Item not found");
    EXPECT_EQ(testing::stored_stock(harness, id), 2.0);
    EXPECT_EQ(harness.ok("production_get_by_date", {{"date", "2026-03-01"}})[0]["quantity"], 2.0);
}

TEST(Production, ReadsByDateAndRange) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Bread");
    // "2026-3-2" stands for a row stored before dates were checked; the commands refuse it now.
    for (const char* date : {"2026-03-01", "2026-03-02", "2026-03-02", "2026-3-2", "2026-03-04"}) {
        // Ids follow the order of the list, so this irregular row becomes id 4.
        if (std::string_view(date) == "2026-3-2") {
            testing::run_sql(harness,
                             "INSERT INTO production (item_id, date, quantity, total_cost) VALUES "
                             "(?1, ?2, 1, 0)",
                             {id, date});
        } else {
            harness.ok("production_create", {{"entry", entry(id, 1, date)}});
        }
    }
    // Equal timestamps within one second: make the creation order visible.
    testing::run_sql(harness, "UPDATE production SET created_at = '2026-03-05 10:00:0' || id");
    // Keeps the order of the answer, so the comparisons below check sorting as well as selection.
    const auto ids = [&](const json& rows) {
        std::vector<std::int64_t> found;
        for (const json& row : rows) found.push_back(row["id"]);
        return found;
    };
    struct Case {
        const char* start;
        const char* end;
        std::vector<std::int64_t> ids;
    };
    // Both ends of the range are included and the newest comes first. Dates compare as text:
    // "2026-3-2" has '3' where the others have '0', so it sorts after "2026-03-04" and row 4 is
    // missing from the first range. The read commands accept such a date, and it finds that row. A
    // start after the end gives an empty list, not an error.
    const Case cases[] = {
        {"2026-03-01", "2026-03-04", {5, 3, 2, 1}},
        {"2026-03-02", "2026-03-02", {3, 2}},
        {"2026-03-04", "2026-03-01", {}},
        {"2026-3-2", "2026-3-2", {4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            ids(harness.ok("production_get_by_date_range", {{"start", c.start}, {"end", c.end}})),
            c.ids)
            << c.start << ".." << c.end;
    }
    EXPECT_EQ(ids(harness.ok("production_get_by_date", {{"date", "2026-03-02"}})),
              (std::vector<std::int64_t>{3, 2}));
    // The listing adds product details to each entry; "General" and "piece" come from the item as
    // add_item creates it. The field count fails if a column is added or dropped.
    const json row = harness.ok("production_get_by_date", {{"date", "2026-03-04"}}).at(0);
    EXPECT_EQ(row["category"], "General");
    EXPECT_EQ(row["unit_type"], "piece");
    EXPECT_EQ(row.size(), 11u);
}

}  // namespace
}  // namespace tillora
