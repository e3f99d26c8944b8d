/*
 * Tests the product commands: create, update, status toggle, the two lists, and the lookups by id
 * and barcode. Most tests are tables whose rows name the input and the expected answer or error;
 * the loop below runs each row and then reads the catalogue again through another command or by
 * SQL. A refused call is checked for its message and also for leaving the product list as it was.
 * Tables whose rows could disturb each other build a new AppHarness per row, while the price test
 * keeps one and gives each created product its own name.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/item_price_cases.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::names_of;

// Each case runs on a catalogue holding the active product "tea" (barcode 111) and the inactive
// "Old" (barcode 222); updates change "tea".
TEST(Items, CreateAndUpdateChecks) {
    struct Case {
        const char* command;
        json item;
        const char* error;  // "" when accepted
    };
    const json general = {{"category", "General"}};
    // Adds the category that a product must have, so that a row shows just the fields it is about.
    // The argument is a copy; a category already in it would be overwritten, so rows that test the
    // category are written out in full.
    const auto with = [&](json fields) {
        fields.update(general);
        return fields;
    };
    // The limit counts characters, not bytes: this name passes with 400 bytes, and one more letter
    // makes it too long.
    std::string longest_name;
    for (int i = 0; i < 200; ++i) longest_name += "é";  // 200 characters in 400 bytes
    // Names are trimmed and compared without regard to ASCII case, so " TEA " clashes with "tea"
    // and is quoted as "TEA". Barcodes are compared as sent, so "111 " is free. A name that is not
    // text, or an item that is not an object, counts as a missing name. An update skips the
    // product's own row, so "tea" may become "TEA", but it does check inactive products, which is
    // why "old" and 222 are refused there in words and not by the index.
    const Case cases[] = {
        {"items_create", with({{"name", std::string(1'000'000, 'n')}}),
         "Name is too long (at most 200 characters)"},
        {"items_create", with({{"name", longest_name + "x"}}),
         "Name is too long (at most 200 characters)"},
        {"items_create", with({{"name", longest_name}}), ""},
        {"items_create",
         {{"name", "Coffee"}, {"category", std::string(201, 'c')}},
         "Category is too long (at most 200 characters)"},
        {"items_create", with({{"name", "Coffee"}, {"barcode", std::string(101, '1')}}),
         "Barcode is too long (at most 100 characters)"},
        {"items_update", with({{"name", std::string(201, 'n')}, {"unit_type", "kg"}}),
         "Name is too long (at most 200 characters)"},
        {"items_create", with({{"name", "   "}}), "Product name is required"},
        {"items_create", with({{"name", ""}}), "Product name is required"},
        {"items_create", general, "Product name is required"},
        {"items_create", with({{"name", 5}}), "Product name is required"},
        {"items_create", json::array({"Tea"}), "Product name is required"},
        {"items_create", with({{"name", " TEA "}}),
         "A product with the name \"TEA\" already exists"},
        {"items_create", with({{"name", "Coffee"}, {"barcode", "111"}}),
         "Barcode \"111\" is already assigned to \"tea\""},
        // Only active products are checked on create; the unique index refuses the rest.
        {"items_create", with({{"name", "Coffee"}, {"barcode", "222"}}),
         "UNIQUE constraint failed: items.barcode"},
        {"items_create", {{"name", "Coffee"}}, "NOT NULL constraint failed: items.category"},
        {"items_create", with({{"name", "Coffee"}, {"barcode", "111 "}}), ""},
        {"items_create", with({{"name", "Ärger"}}), ""},
        {"items_update", with({{"name", "TEA"}, {"unit_type", "kg"}}), ""},
        {"items_update", with({{"name", "old"}, {"unit_type", "kg"}}),
         "A product with the name \"old\" already exists"},
        {"items_update", with({{"name", "tea"}, {"unit_type", "kg"}, {"barcode", "222"}}),
         "Barcode \"222\" is already assigned to \"Old\""},
        {"items_update", with({{"name", "tea"}}), "NOT NULL constraint failed: items.unit_type"},
        {"items_update", with({{"name", "\t"}, {"unit_type", "kg"}}), "Product name is required"},
    };
    for (const Case& c : cases) {
        // A new database for each row, so that an accepted product cannot clash with a later one.
        AppHarness harness;
        const auto tea = testing::add_item(harness, "tea", {{"barcode", "111"}});
        const auto old = testing::add_item(harness, "Old", {{"barcode", "222"}});
        // One toggle makes "Old" inactive.
        harness.ok("items_toggle_status", {{"id", old}});
        // The list is kept as text, so that a change to any listed field shows up in the
        // comparison after a refusal.
        const std::string before = harness.call("items_get_all").text;
        json args = {{"item", c.item}};
        if (std::string_view(c.command) == "items_update") args["id"] = tea;
        const CommandResult result = harness.call(c.command, args);
        const std::string label = std::string(c.command) + " " + c.item.dump();
        // The expected error is empty text for an accepted row, so its first character is zero and
        // the test is false.
        if (*c.error) {
            EXPECT_FALSE(result.ok) << label;
            // The database layer's texts are its own; only the cause is asserted.
            const bool database_text =
                std::string_view(c.error).find("constraint failed") != std::string_view::npos;
            if (database_text) {
                EXPECT_NE(result.text.find(c.error), std::string::npos)
                    << label << ": " << result.text;
            } else {
                EXPECT_EQ(result.text, c.error) << label;
            }
            EXPECT_EQ(harness.call("items_get_all").text, before) << label;
            // A create also adds a stock row. Two rows, one for each product set up above, show
            // that a refused create left none behind.
            EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM stock"), 2) << label;
        } else {
            EXPECT_TRUE(result.ok) << label << ": " << result.text;
        }
    }
}

// Each case is tried on create and on an update of "tea"; a refusal leaves the catalogue as it
// was, an accepted figure reads back as sent.
TEST(Items, APriceOrCostIsStoredFromZeroToTheBoundAndRefusedBelowOrBeyond) {
    AppHarness harness;
    const auto tea = testing::add_item(harness, "tea");
    // Numbers the created products, because a second product of the same name would be refused for
    // its name and not for its price.
    int created = 0;
    for (const testing::PriceCase& c : testing::k_price_cases) {
        // The table holds each figure as JSON text, which is parsed here and sent as the value it
        // spells.
        const json figure = json::parse(c.value);
        for (const char* command : {"items_create", "items_update"}) {
            const bool update = std::string_view(command) == "items_update";
            const std::string label = fmt::format("{} {} {}", command, c.key, c.value);
            // The unit is given for both commands because an update without one fails. An update
            // keeps the name "tea", which is allowed for the product itself.
            json args = {{"item",
                          {{"name", update ? "tea" : fmt::format("Cake {}", ++created)},
                           {"category", "General"},
                           {"unit_type", "piece"},
                           {c.key, figure}}}};
            if (update) args["id"] = tea;
            const std::string before = harness.call("items_get_all").text;
            const CommandResult result = harness.call(command, args);
            if (*c.error) {
                EXPECT_EQ(result.text, c.error) << label;
                EXPECT_EQ(harness.call("items_get_all").text, before) << label;
                continue;
            }
            ASSERT_TRUE(result.ok) << label << ": " << result.text;
            // A create gives the new id in its answer; an update works on "tea" each time.
            const json id = update ? json(tea) : json::parse(result.text)["id"];
            // Reads the product again, so the stored figure is checked and not just the answer.
            // Numbers in json compare by value, so 3 equals 3.0.
            EXPECT_EQ(harness.ok("items_get_by_id", {{"id", id}})[c.key], figure) << label;
        }
    }
    // Each accepted create adds one product and one stock row, and a refused one adds neither, so
    // the two counts stay equal.
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM stock"),
              testing::count_of(harness, "SELECT COUNT(*) FROM items"));
}

// An item that is absent is refused while the arguments are read. This differs from an item of the
// wrong kind, such as an array, which reaches the command and is refused for its missing name. No
// product 1 exists here, and the message shows that the id is not looked at first.
TEST(Items, RefusesAMissingItemArgumentBeforeTheBody) {
    AppHarness harness;
    EXPECT_EQ(harness.error("items_create", json::object()),
              "invalid args `item` for command `items_create`: command items_create missing "
              "required key item");
    EXPECT_EQ(harness.error("items_update", {{"id", 1}}),
              "invalid args `item` for command `items_update`: command items_update missing "
              "required key item");
}

TEST(Items, FallBacksOfCreateAndUpdate) {
    // on_create is expected both in the answer and in the stored product, on_update in the answer
    // of the update.
    struct Case {
        const char* key;
        json sent;  // json() for a missing key
        json on_create;
        json on_update;
    };
    // A create fills in a default where an update does not: without a usable threshold the one
    // gives 10, the other null. 2.5 is not a whole number and counts as missing, while -3 is kept.
    // Prices sent as text become 0, and a barcode that is empty or a number becomes null. An empty
    // unit is a value of its own and is not replaced by "piece".
    const Case cases[] = {
        {"unit_type", json(), "piece", nullptr},  // the update then fails: checked above
        {"unit_type", "", "", ""},
        {"low_stock_threshold", json(), 10, nullptr},
        {"low_stock_threshold", 2.5, 10, nullptr},
        {"low_stock_threshold", -3, -3, -3},
        {"cost_price", "12.5", 0.0, 0.0},
        {"cost_price", 4, 4.0, 4.0},
        {"barcode", "", nullptr, nullptr},
        {"barcode", 12345, nullptr, nullptr},
        {"image_path", json(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        json item = {{"name", "  Tea "}, {"category", "General"}};
        // Null stands for a missing key in the table, so the key is left out and not sent as null.
        if (!c.sent.is_null()) item[c.key] = c.sent;
        const json created = harness.ok("items_create", {{"item", item}});
        EXPECT_EQ(created["name"], "Tea") << c.key << " " << c.sent;
        EXPECT_EQ(created[c.key], c.on_create) << c.key << " " << c.sent;
        EXPECT_EQ(harness.ok("items_get_by_id", {{"id", created["id"]}})[c.key], c.on_create)
            << c.key << " " << c.sent;
        // An update has no default for the unit, so without this line all the other rows would
        // fail on the unit.
        if (std::string_view(c.key) != "unit_type") item["unit_type"] = "piece";
        const CommandResult updated =
            harness.call("items_update", {{"id", created["id"]}, {"item", item}});
        // Only the row with the unit missing gets here; the one with an empty unit expects an
        // empty unit back and is accepted.
        if (c.on_update.is_null() && std::string_view(c.key) == "unit_type") {
            EXPECT_FALSE(updated.ok);
            continue;
        }
        ASSERT_TRUE(updated.ok) << c.key << " " << c.sent << ": " << updated.text;
        EXPECT_EQ(json::parse(updated.text)[c.key], c.on_update) << c.key << " " << c.sent;
    }
}

TEST(Items, CreateAnswersTheValuesAsBoundAndAddsAStockRow) {
    AppHarness harness;
    const json created = harness.ok(
        "items_create",
        {{"item",
          {{"name", "Cake"}, {"category", "Sweets"}, {"selling_price", 3}, {"barcode", "9"}}}});
    // The whole object is compared, so a field too many or too few fails as well. The answer holds
    // these nine fields, without the status or the stock.
    EXPECT_EQ(created, json({{"id", 1},
                             {"name", "Cake"},
                             {"category", "Sweets"},
                             {"cost_price", 0.0},
                             {"selling_price", 3.0},
                             {"unit_type", "piece"},
                             {"low_stock_threshold", 10},
                             {"barcode", "9"},
                             {"image_path", nullptr}}));
    EXPECT_EQ(testing::stored_stock(harness, 1), 0.0);
    // Any number of products can be without a barcode.
    testing::add_item(harness, "A", {{"barcode", ""}});
    // One product has an empty barcode and one has none, and both must be stored as NULL. SQLite's
    // unique index lets NULL repeat but would refuse a second empty text.
    testing::add_item(harness, "B");
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM items WHERE barcode IS NULL"), 2);
}

TEST(Items, ToggleStatus) {
    AppHarness harness;
    const auto id = testing::add_item(harness, "Tea");
    EXPECT_EQ(harness.ok("items_toggle_status", {{"id", id}})["status"], "inactive");
    EXPECT_EQ(harness.ok("items_toggle_status", {{"id", id}})["status"], "active");
    // A status that is neither "active" nor "inactive" becomes active at the next toggle.
    testing::run_sql(harness, "UPDATE items SET status = 'Archived'");
    EXPECT_EQ(harness.ok("items_toggle_status", {{"id", id}})["status"], "active");
    // An unknown id answers null for a toggle and for an update, and the count at the end shows
    // that the update did not insert a product.
    EXPECT_EQ(harness.ok("items_toggle_status", {{"id", id + 1}}), nullptr);
    EXPECT_EQ(harness.ok("items_update",
                         {{"id", id + 1},
                          {"item", {{"name", "X"}, {"category", "G"}, {"unit_type", "kg"}}}}),
              nullptr);
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM items"), 1);
}

TEST(Items, ListsAndLookups) {
    AppHarness harness;
    testing::add_item(harness, "alpha", {{"category", "B"}, {"barcode", "200"}});
    testing::add_item(harness, "Zeta", {{"category", "B"}, {"barcode", "2001"}});
    testing::add_item(harness, "Mid", {{"category", "A"}, {"barcode", "200ABC"}});
    testing::add_item(harness, "Far", {{"category", "A"}, {"barcode", "1200"}});
    const auto off = testing::add_item(harness, "Off", {{"category", "A"}, {"barcode", "2002"}});
    const auto odd = testing::add_item(harness, "Odd", {{"category", "A"}, {"barcode", "2003"}});
    harness.ok("items_toggle_status", {{"id", off}});
    // The status differs from 'active' only in case, which is enough to keep the product out of
    // the active list and the barcode lookups.
    testing::run_sql(harness, "UPDATE items SET status = 'Active' WHERE id = ?1", {odd});
    // Without its stock row the product must still be listed, with a stock of 0.
    testing::run_sql(harness, "DELETE FROM stock WHERE item_id = ?1", {odd});

    // Names are sorted by their bytes, so the capitals come first and "alpha" is last.
    EXPECT_EQ(names_of(harness.ok("items_get_all")),
              (std::vector<std::string>{"Far", "Mid", "Odd", "Off", "Zeta", "alpha"}));
    EXPECT_EQ(names_of(harness.ok("items_get_active")),
              (std::vector<std::string>{"Far", "Mid", "Zeta", "alpha"}));
    const json odd_item = harness.ok("items_get_by_id", {{"id", odd}});
    EXPECT_EQ(odd_item["stock"], 0.0);
    EXPECT_EQ(odd_item.size(), 13u);
    EXPECT_EQ(harness.ok("items_get_by_id", {{"id", 99}}), nullptr);

    struct Case {
        const char* barcode;
        json by_barcode;  // the name found, or null
        std::vector<std::string> search;
    };
    // The lookup wants the whole barcode, the search its beginning: "200" finds 200, 2001 and
    // 200ABC, but not 1200. In the search "_" stands for any one character, so "20_" finds the
    // same three. Empty text finds nothing rather than everything, and a leading space is not
    // trimmed.
    const Case cases[] = {
        {"200", "alpha", {"Mid", "Zeta", "alpha"}},
        {"200abc", nullptr, {"Mid"}},  // LIKE ignores ASCII case; = does not
        {"2002", nullptr, {}},         // inactive
        {"2003", nullptr, {}},         // status in another case
        {"20_", nullptr, {"Mid", "Zeta", "alpha"}},
        {"", nullptr, {}},
        {" 200", nullptr, {}},
    };
    for (const Case& c : cases) {
        const json found = harness.ok("items_get_by_barcode", {{"barcode", c.barcode}});
        // A lookup without a match answers null, which has no name to read.
        EXPECT_EQ(found.is_null() ? json() : found["name"], c.by_barcode) << c.barcode;
        EXPECT_EQ(names_of(harness.ok("items_search_by_barcode", {{"barcode", c.barcode}})),
                  c.search)
            << c.barcode;
    }
}

TEST(Items, SearchGivesAtMostTenByName) {
    AppHarness harness;
    // Twelve products from P111 down to P100, added in reverse so that the order of insertion
    // cannot pass for the order by name. All names have three digits, so text order is number
    // order, and the ten given are P100 to P109.
    for (int i = 11; i >= 0; --i)
        testing::add_item(harness, fmt::format("P{}", 100 + i),
                          {{"barcode", fmt::format("77{}", i)}});
    const auto names = names_of(harness.ok("items_search_by_barcode", {{"barcode", "77"}}));
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "P100");
    EXPECT_EQ(names.back(), "P109");
}

}  // namespace
}  // namespace tillora
