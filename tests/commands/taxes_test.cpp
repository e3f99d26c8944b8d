/*
 * Creates, updates, deletes and lists taxes through the app harness and compares the JSON that
 * comes back. The input cases and the deletion cases build a new harness each, because the
 * expected sort orders and whole-list comparisons only hold when the taxes table starts empty.
 * Most checks compare a command's answer with a later taxes_get_all, so they show both what was
 * answered and what was stored. Refused calls are followed by a look at the table to show that it
 * kept its rows.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;

TEST(Taxes, ReadsTheInputLeniently) {
    struct Case {
        const char* label;
        json data;
        const char* name;
        double rate;
        std::int64_t enabled;
    };
    const Case cases[] = {
        {"no enabled key", {{"name", "GST"}, {"rate", 17}}, "GST", 17, 1},
        {"text No and a blank", {{"name", "a"}, {"enabled", "No "}}, "a", 0, 0},
        {"zero", {{"name", "a"}, {"enabled", 0}}, "a", 0, 0},
        {"false", {{"name", "a"}, {"enabled", false}}, "a", 0, 0},
        {"text YES", {{"name", "a"}, {"enabled", "YES"}}, "a", 0, 1},
        {"two", {{"name", "a"}, {"enabled", 2}}, "a", 0, 1},
        {"true", {{"name", "a"}, {"enabled", true}}, "a", 0, 1},
        {"a fraction", {{"name", "a"}, {"enabled", 0.5}}, "a", 0, 1},
        {"null", {{"name", "a"}, {"enabled", nullptr}}, "a", 0, 1},
        {"text maybe", {{"name", "a"}, {"enabled", "maybe"}}, "a", 0, 1},
        {"rate as text", {{"name", "a"}, {"rate", "17"}}, "a", 0, 1},
        {"fractional rate", {{"name", "a"}, {"rate", 7.5}}, "a", 7.5, 1},
        {"no name, a negative rate", {{"rate", -3}}, "", -3, 1},
        {"not an object", json::array({"GST", 17}), "", 0, 1},
        {"name kept as sent", {{"name", "  VAT "}, {"rate", 150}}, "  VAT ", 150, 1},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const json tax = harness.ok("taxes_create", {{"data", c.data}});
        EXPECT_EQ(tax["name"], c.name) << c.label;
        EXPECT_EQ(tax["rate"].get<double>(), c.rate) << c.label;
        // Needs its own check because the comparison above reads the rate as a double either way:
        // a rate sent as the integer 17 has to come back as 17.0.
        EXPECT_TRUE(tax["rate"].is_number_float()) << c.label;
        EXPECT_EQ(tax["enabled"], c.enabled) << c.label;
        EXPECT_EQ(tax["sort_order"], 0) << c.label;
        EXPECT_TRUE(tax["created_at"].is_string()) << c.label;
        // Comparing the whole list with the created row shows that the answer is the stored row
        // and that one creation adds exactly one.
        EXPECT_EQ(harness.ok("taxes_get_all"), json::array({tax})) << c.label;
    }
}

TEST(Taxes, NewTaxesGoToTheEndOfTheList) {
    struct Case {
        int deleted;  // which of the taxes at 0, 1 and 2 is deleted
        std::int64_t next;
    };
    // The next place is one past the highest left, not the number of rows. With 0 deleted, places
    // 1 and 2 remain and the new tax gets 3; a count would give 2 and collide. With 2 deleted, the
    // highest left is 1, so 2 is used again.
    const Case cases[] = {{2, 2}, {0, 3}, {1, 3}};
    for (const Case& c : cases) {
        AppHarness harness;
        std::vector<std::int64_t> ids;
        for (int i = 0; i < 3; ++i) {
            const json tax =
                harness.ok("taxes_create", {{"data", {{"name", fmt::format("T{}", i)}}}});
            EXPECT_EQ(tax["sort_order"], i);
            ids.push_back(tax["id"]);
        }
        EXPECT_EQ(harness.ok("taxes_delete", {{"id", ids[c.deleted]}}), json({{"success", true}}));
        EXPECT_EQ(harness.ok("taxes_create", {{"data", {{"name", "new"}}}})["sort_order"], c.next)
            << "deleted " << c.deleted;
    }
}

TEST(Taxes, ListsDisabledTaxesInSortOrderThenId) {
    AppHarness harness;
    harness.ok("taxes_create", {{"data", {{"name", "A"}, {"enabled", false}}}});
    harness.ok("taxes_create", {{"data", {{"name", "B"}}}});
    harness.ok("taxes_create", {{"data", {{"name", "C"}}}});
    // Two taxes at the same place (a race of two creations) fall back to id order.
    testing::run_sql(harness, "UPDATE taxes SET sort_order = 1 WHERE name = 'C'");
    // B keeps the place 1 it was created with, so B and C tie there and B's lower id puts it
    // first. A moves to 5 and comes last, still listed although it is disabled.
    testing::run_sql(harness, "UPDATE taxes SET sort_order = 5 WHERE name = 'A'");
    std::vector<std::string> names;
    for (const json& tax : harness.ok("taxes_get_all")) names.push_back(tax["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "A"}));
}

TEST(Taxes, UpdateWritesEveryColumnAndKeepsThePlace) {
    AppHarness harness;
    // Takes place 0, so the tax updated below sits at 1 and a place reset to 0 by the update would
    // show.
    harness.ok("taxes_create", {{"data", {{"name", "first"}}}});
    const json created =
        harness.ok("taxes_create", {{"data", {{"name", "GST"}, {"rate", 17}, {"enabled", 0}}}});
    const json updated =
        harness.ok("taxes_update", {{"id", created["id"]}, {"data", {{"name", "Sales tax"}}}});
    // The update sends only a name, and the fields left out take their fall-backs instead of
    // keeping their values: rate goes from 17 to 0 and enabled from 0 to 1. The id, sort order and
    // creation time must stay as created.
    json expected = created;
    expected["name"] = "Sales tax";
    expected["rate"] = 0.0;
    expected["enabled"] = 1;
    EXPECT_EQ(updated, expected);
}

TEST(Taxes, RefusesAMissingDataArgumentAndChangesNothing) {
    AppHarness harness;
    const json created =
        harness.ok("taxes_create", {{"data", {{"name", "GST"}, {"rate", 17}, {"enabled", 0}}}});
    struct Case {
        const char* name;
        json args;
        const char* error;
    };
    // The second case sends its fields under "date", so a key that is nearly right counts as
    // missing. One harness serves both cases, since neither may change the single row.
    const Case cases[] = {
        {"taxes_update",
         {{"id", created["id"]}},
         "invalid args `data` for command `taxes_update`: command taxes_update missing required "
         "key data"},
        {"taxes_create",
         {{"date", {{"name", "VAT"}}}},
         "invalid args `data` for command `taxes_create`: command taxes_create missing required "
         "key data"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(harness.error(c.name, c.args), c.error) << c.args.dump();
        EXPECT_EQ(harness.ok("taxes_get_all"), json::array({created})) << c.args.dump();
    }
}

TEST(Taxes, MissingIds) {
    AppHarness harness;
    // An unknown id is an error for an update but a success for a delete. The count between them
    // shows that the failed update did not insert a row.
    EXPECT_EQ(harness.error("taxes_update", {{"id", 42}, {"data", {{"name", "x"}}}}),
              "no rows returned by a query that expected to return at least one row");
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM taxes"), 0);
    EXPECT_EQ(harness.ok("taxes_delete", {{"id", 42}}), json({{"success", true}}));
}

}  // namespace
}  // namespace tillora
