/*
 * Checks how product categories are added, renamed, deleted and listed, and what that does to the
 * products that carry their names. Products hold the category as text, not as an id, so a rename
 * has to be carried over to them and a delete has to look for them. Changes are made through
 * commands and then read back through the category list, whose order is part of what is compared.
 * Each test, and each case of the table, starts from a new harness with its seeded categories.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;

const json k_success = {{"success", true}};

// Keeps the order the command answered in, so comparing the result also checks the sorting. The
// size check catches a field added to the two a category has.
std::vector<std::string> category_names(AppHarness& harness) {
    std::vector<std::string> names;
    for (const json& category : harness.ok("items_get_categories")) {
        EXPECT_EQ(category.size(), 2u) << category.dump();
        names.push_back(category["name"]);
    }
    return names;
}

// The name must match exactly, including case. When none does, the test is marked as failed but
// carries on with id 0.
std::int64_t category_id(AppHarness& harness, std::string_view name) {
    for (const json& category : harness.ok("items_get_categories")) {
        if (category["name"] == name) return category["id"];
    }
    ADD_FAILURE() << "no category " << name;
    return 0;
}

// Start-up seeds General and Other; each case adds Drinks before its call.
TEST(Categories, RefusesAndAcceptsNames) {
    struct Case {
        const char* command;
        const char* target;  // the category renamed, or "" for none (an unknown id)
        const char* name;
        const char* error;  // "" when accepted
        std::vector<std::string> after;
    };
    // One character over the limit of 200. The cases keep a pointer into this string, so it has to
    // outlive them.
    const std::string too_long(201, 'c');
    // Names are trimmed first, then checked for being empty, and duplicates are found without
    // regard to A to Z case; the message quotes the trimmed name as typed. A category does not
    // clash with itself, so General may become "general". The order of checks shows in the cases
    // with an unknown id: an empty name is reported before the missing category, and the missing
    // category before the clash with Other.
    const Case cases[] = {
        {"categories_add",
         "",
         too_long.c_str(),
         "Category is too long (at most 200 characters)",
         {"Drinks", "General", "Other"}},
        {"categories_update",
         "General",
         too_long.c_str(),
         "Category is too long (at most 200 characters)",
         {"Drinks", "General", "Other"}},
        {"categories_add", "", "  Snacks \t", "", {"Drinks", "General", "Other", "Snacks"}},
        {"categories_add", "", "   ", "Category name is required", {"Drinks", "General", "Other"}},
        {"categories_add", "", "", "Category name is required", {"Drinks", "General", "Other"}},
        {"categories_add",
         "",
         " drinks ",
         "A category with the name \"drinks\" already exists",
         {"Drinks", "General", "Other"}},
        {"categories_add",
         "",
         "DRINKS",
         "A category with the name \"DRINKS\" already exists",
         {"Drinks", "General", "Other"}},
        // LOWER folds A to Z only, so these differ.
        {"categories_add", "", "Ärger", "", {"Drinks", "General", "Other", "Ärger"}},
        {"categories_update", "General", "general", "", {"Drinks", "Other", "general"}},
        {"categories_update", "General", " General ", "", {"Drinks", "General", "Other"}},
        {"categories_update",
         "General",
         "oTHER",
         "A category with the name \"oTHER\" already exists",
         {"Drinks", "General", "Other"}},
        {"categories_update", "", "Other", "Category not found", {"Drinks", "General", "Other"}},
        {"categories_update",
         "General",
         " ",
         "Category name is required",
         {"Drinks", "General", "Other"}},
        {"categories_update", "", "", "Category name is required", {"Drinks", "General", "Other"}},
    };
    for (const Case& c : cases) {
        // A new application for each case, so a name accepted in one cannot be a duplicate in the
        // next.
        AppHarness harness;
        harness.ok("categories_add", {{"name", "Drinks"}});
        json args = {{"name", c.name}};
        if (std::string_view(c.command) == "categories_update") {
            // The id is looked up by name at run time; 999 stands for a category that does not
            // exist.
            args["id"] = *c.target ? category_id(harness, c.target) : 999;
        }
        const CommandResult result = harness.call(c.command, args);
        const std::string label = std::string(c.command) + " \"" + c.name + "\"";
        if (*c.error) {
            EXPECT_FALSE(result.ok) << label;
            EXPECT_EQ(result.text, c.error) << label;
        } else {
            EXPECT_TRUE(result.ok) << label << ": " << result.text;
            EXPECT_EQ(json::parse(result.text), k_success) << label;
        }
        // Compared after refusals too, where the list must be just what it was before the call.
        EXPECT_EQ(category_names(harness), c.after) << label;
    }
}

// Products are matched by the exact text of the category, so "general" and "General " keep theirs,
// although the duplicate check on category names would treat them as the same.
TEST(Categories, RenameCarriesTheNameToExactlyTheProductsThatBoreIt) {
    AppHarness harness;
    const auto tea = testing::add_item(harness, "Tea", {{"category", "General"}});
    const auto cake = testing::add_item(harness, "Cake", {{"category", "General"}});
    const auto lower = testing::add_item(harness, "Bun", {{"category", "general"}});
    const auto spaced = testing::add_item(harness, "Roll", {{"category", "General "}});
    // Switches Cake's status before the rename, to show that the new name reaches a product
    // whichever status it has.
    harness.ok("items_toggle_status", {{"id", cake}});
    EXPECT_EQ(
        harness.ok("categories_update", {{"id", category_id(harness, "General")}, {"name", "Hot"}}),
        k_success);
    const std::pair<std::int64_t, const char*> expected[] = {
        {tea, "Hot"}, {cake, "Hot"}, {lower, "general"}, {spaced, "General "}};
    for (const auto& [id, category] : expected) {
        EXPECT_EQ(harness.ok("items_get_by_id", {{"id", id}})["category"], category) << id;
    }
}

TEST(Categories, DeleteRefusesWhileProductsBearTheName) {
    AppHarness harness;
    testing::add_item(harness, "Tea", {{"category", "Other"}});
    const auto cake = testing::add_item(harness, "Cake", {{"category", "Other"}});
    harness.ok("items_toggle_status", {{"id", cake}});
    const auto other = category_id(harness, "Other");
    // Both products count, including Cake with its status switched, so the number in the message
    // is 2.
    EXPECT_EQ(harness.error("categories_delete", {{"id", other}}),
              "Cannot delete category with 2 item(s). Move items to another category first.");
    EXPECT_EQ(harness.ok("categories_delete", {{"id", category_id(harness, "General")}}),
              k_success);
    // Deleting an unknown id is answered as a success, unlike renaming one, which is refused.
    EXPECT_EQ(harness.ok("categories_delete", {{"id", 999}}), k_success);
    EXPECT_EQ(category_names(harness), std::vector<std::string>{"Other"});
}

TEST(Categories, ListIsInByteOrder) {
    AppHarness harness;
    // Clears the seeded categories, so the empty list can be checked and the two names below stand
    // alone.
    testing::run_sql(harness, "DELETE FROM categories");
    EXPECT_EQ(harness.ok("items_get_categories"), json::array());
    harness.ok("categories_add", {{"name", "bread"}});
    harness.ok("categories_add", {{"name", "Other"}});
    // Capitals come before small letters in byte order, so Other precedes bread; an order that
    // ignored case would put bread first.
    EXPECT_EQ(category_names(harness), (std::vector<std::string>{"Other", "bread"}));
}

}  // namespace
}  // namespace tillora
