/*
 * Drives the PIN commands through an AppHarness and checks both their JSON answers and the rows
 * left in the pins and pin_permissions tables. A new harness holds no pins, so ids count up from 1
 * in creation order, and later arguments such as createdBy depend on that order. Some states, such
 * as creation dates, are written straight into the database with SQL.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::count_of;
using testing::rows_of;
using testing::run_sql;

// Ordering by id gives the rows in the order they were inserted, so back() is the newest
// permission. Values come back with a type prefix, as in "i:2 | t:bogus | i:1".
std::vector<std::string> permission_rows(AppHarness& harness) {
    return rows_of(harness.pool(),
                   "SELECT pin_id, permission, allowed FROM pin_permissions ORDER BY id");
}

TEST(Pins, ListAndRead) {
    AppHarness harness;
    // Boss takes id 1, which is what createdBy 1 refers to when Bob is created.
    harness.ok("pin_create_admin", {{"name", "Boss"}, {"pin", "1234"}});
    harness.ok("pins_create",
               {{"name", "Ann"}, {"pin", "5678"}, {"permissions", {"sales", "cash"}}});
    harness.ok(
        "pins_create",
        {{"name", "Bob"}, {"pin", "1111"}, {"permissions", json::array()}, {"createdBy", 1}});
    // Bob is the oldest, but administrators come first.
    run_sql(harness, "UPDATE pins SET created_at = '2026-01-0' || (4 - id)");
    // The update dated ids 1, 2 and 3 to January 3, 2 and 1, so order by age alone would be Bob,
    // Ann, Boss.
    const json all = harness.ok("pins_get_all");
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::string> names;
    for (const json& pin : all) names.push_back(pin["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Boss", "Bob", "Ann"}));
    // The whole object is compared, so an extra key such as the PIN or the permissions would fail
    // here. updated_at is copied from the answer because it depends on the clock.
    EXPECT_EQ(all[1], json({{"active", 1},
                            {"created_at", "2026-01-01"},
                            {"created_by", 1},
                            {"id", 3},
                            {"is_admin", 0},
                            {"name", "Bob"},
                            {"updated_at", all[1]["updated_at"]}}));
    EXPECT_TRUE(all[2]["created_by"].is_null());
    const json ann = harness.ok("pins_get_by_id", {{"id", 2}});
    // Permissions keep the order in which they were sent; sorted by name, cash would come first.
    EXPECT_EQ(ann["permissions"], json({"sales", "cash"}));
    EXPECT_EQ(ann["is_admin"], 0);
    // A pin without permissions answers an empty array, while an unknown id is a successful null
    // and not an error.
    EXPECT_EQ(harness.ok("pins_get_by_id", {{"id", 3}})["permissions"], json::array());
    EXPECT_TRUE(harness.ok("pins_get_by_id", {{"id", 42}}).is_null());
    EXPECT_EQ(harness.ok("pins_get_all_permissions"),
              json({"dashboard", "items", "production", "sales", "sales_history", "customers",
                    "credits", "cash", "reports", "settings"}));
}

// A failed write leaves the tables as they were.
TEST(Pins, FailedWritesAreAllOrNothing) {
    struct Case {
        const char* command;
        json args;
        const char* error;  // the database's cause
    };
    // Ann is id 1 here because no administrator is created. The repeated "sales" fails only at the
    // third permission, so the new pin and two permissions must be undone with it. Deleting Ann
    // fails because Bob's created_by points to her.
    const Case cases[] = {
        {"pins_create",
         {{"name", "X"}, {"pin", "2222"}, {"permissions", {"sales"}}, {"createdBy", 42}},
         "FOREIGN KEY constraint failed"},
        {"pins_create",
         {{"name", "X"}, {"pin", "2222"}, {"permissions", {"sales", "cash", "sales"}}},
         "UNIQUE constraint failed"},
        {"pins_set_permissions",
         {{"id", 1}, {"permissions", {"items", "items"}}},
         "UNIQUE constraint failed"},
        {"pins_set_permissions",
         {{"id", 42}, {"permissions", {"items"}}},
         "FOREIGN KEY constraint failed"},
        {"pins_delete", {{"id", 1}}, "FOREIGN KEY constraint failed"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        harness.ok("pins_create",
                   {{"name", "Ann"}, {"pin", "5678"}, {"permissions", {"sales", "cash"}}});
        harness.ok(
            "pins_create",
            {{"name", "Bob"}, {"pin", "1111"}, {"permissions", json::array()}, {"createdBy", 1}});
        // Both tables are captured before the command, with all columns of pins, so a partial
        // write to either one shows up.
        const std::vector<std::string> pins =
            rows_of(harness.pool(), "SELECT * FROM pins ORDER BY id");
        const std::vector<std::string> permissions = permission_rows(harness);
        const std::string error = harness.error(c.command, c.args);
        EXPECT_NE(error.find(c.error), std::string::npos)
            << c.command << " " << c.args.dump() << ": " << error;
        EXPECT_EQ(rows_of(harness.pool(), "SELECT * FROM pins ORDER BY id"), pins) << c.args.dump();
        EXPECT_EQ(permission_rows(harness), permissions) << c.args.dump();
    }
}

TEST(Pins, Changes) {
    AppHarness harness;
    harness.ok("pin_create_admin", {{"name", "Boss"}, {"pin", "1234"}});
    // Permission names are not checked against the known list: "bogus" is stored as sent.
    const json created =
        harness.ok("pins_create", {{"name", "Ann"}, {"pin", "5678"}, {"permissions", {"bogus"}}});
    EXPECT_EQ(created, json({{"id", 2}, {"success", true}}));
    EXPECT_EQ(permission_rows(harness).back(), "i:2 | t:bogus | i:1");
    const json success = {{"success", true}};
    // An empty name is accepted, and an update that matches no pin still answers success.
    EXPECT_EQ(harness.ok("pins_update", {{"id", 2}, {"name", ""}}), success);
    EXPECT_EQ(harness.ok("pins_update", {{"id", 42}, {"name", "X"}}), success);
    // The sent list replaces the stored one, so "bogus" is gone afterwards.
    EXPECT_EQ(harness.ok("pins_set_permissions", {{"id", 2}, {"permissions", {"cash", "items"}}}),
              success);
    EXPECT_EQ(harness.ok("pins_get_by_id", {{"id", 2}})["permissions"], json({"cash", "items"}));
    EXPECT_EQ(harness.ok("pins_set_permissions", {{"id", 2}, {"permissions", json::array()}}),
              success);
    // Pin 42 does not exist, but an empty list inserts no row that could break the foreign key.
    // With one permission the same call fails.
    EXPECT_EQ(harness.ok("pins_set_permissions", {{"id", 42}, {"permissions", json::array()}}),
              success);
    EXPECT_EQ(count_of(harness, "SELECT COUNT(*) FROM pin_permissions WHERE pin_id = 2"), 0);
    EXPECT_EQ(harness.ok("pins_deactivate", {{"id", 2}}), success);
    EXPECT_EQ(harness.ok("pins_deactivate", {{"id", 42}}), success);
    EXPECT_EQ(harness.ok("pins_activate", {{"id", 2}}), success);
    EXPECT_EQ(harness.ok("pins_activate", {{"id", 42}}), success);
    // An administrator may go while another one is active.
    run_sql(harness, "UPDATE pins SET active = 0 WHERE id = 1");
    // Boss is inactive now, so pin_set adds a new administrator as id 3 and leaves row 1 alone.
    EXPECT_EQ(harness.ok("pin_set", {{"pin", "4321"}}), json({{"id", 3}, {"success", true}}));
    EXPECT_EQ(harness.ok("pins_delete", {{"id", 1}}), success);
    EXPECT_EQ(harness.ok("pins_delete", {{"id", 2}}), success);
    EXPECT_EQ(rows_of(harness.pool(), "SELECT id, name, is_admin, active FROM pins"),
              std::vector<std::string>{"i:3 | t:Admin | i:1 | i:1"});
}

}  // namespace
}  // namespace tillora
