// Which databases a restore or an import takes: any release's own, the oldest included, and
// nothing that no release of this program made.

#include "services/backup/restore_candidate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/app_harness.h"
#include "support/backup_fixture.h"
#include "support/sqlite_inspect.h"
#include "util/command_error.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::oldest_release_statements;

// Builds small database files as candidates, runs each through check_and_upgrade beside a live
// application database, and looks at what happened to both. The first test walks a table of
// schemas: each is run into a fresh file, and the text of the CommandError, or its absence, must
// match the case. It also compares dumps taken before and after the call, so a refusal that
// altered the candidate or any call that altered the live data shows up. The second test follows
// the accepted path to its end, reopening the upgraded file and holding its schema against the
// live one.
std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// SQLite's names are the same in any case.
std::vector<std::string> in_other_case(std::vector<std::string> statements) {
    for (std::string& statement : statements) {
        for (const auto& [name, other] : {std::pair{"settings (", "Settings ("},
                                          std::pair{"items (", "ITEMS ("},
                                          std::pair{"bakery_name", "Bakery_Name"}}) {
            // Each replacement is as long as the name it replaces, so the rest of the statement
            // keeps its place and the search can go on from at + 1. The search minds case, so
            // "Settings (" is not found again as "settings (".
            for (size_t at = statement.find(name); at != std::string::npos;
                 at = statement.find(name, at + 1))
                statement.replace(at, std::string_view(name).size(), other);
        }
    }
    return statements;
}

// The names that begin the descriptions, in name order.
std::set<std::string> names_of(const std::vector<std::string>& descriptions) {
    std::set<std::string> names;
    // A description without a space goes in whole, since find then gives npos and substr takes
    // everything.
    for (const std::string& text : descriptions) names.insert(text.substr(0, text.find(' ')));
    return names;
}

TEST(RestoreCandidate, TakesWhatEveryReleaseHadAndRefusesWhatNoneHad) {
    const std::string foreign = k_foreign_database_text;
    struct Case {
        const char* name;
        std::vector<std::string> statements;  // none: a file of no bytes
        std::string error;                    // "" when the database is taken
    };
    const std::vector<std::string> oldest = oldest_release_statements();
    // The split relies on the order of the fixture's statements: 0 and 1 make the settings, 2 and
    // 3 the items. A reordering there would turn the half-schema cases below into something else.
    const std::vector<std::string> settings = {oldest.at(0), oldest.at(1)};
    const std::vector<std::string> items = {oldest.at(2), oldest.at(3)};
    const std::vector<Case> cases = {
        {"the oldest release: settings with bakery_name and items, no orders", oldest, ""},
        {"table and column names in another case", in_other_case(oldest), ""},
        {"a file of no bytes", {}, k_not_a_database_text},
        {"an SQLite database without tables", {"PRAGMA user_version = 7"}, foreign},
        {"another program's tables",
         {"CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT)",
          "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)"},
         foreign},
        {"another program's settings and items",
         {"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)",
          "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"},
         foreign},
        {"items but no settings", items, foreign},
        {"settings but no items", settings, foreign},
        {"settings without bakery_name",
         joined({"CREATE TABLE settings (id INTEGER PRIMARY KEY, business_name TEXT)",
                 "INSERT INTO settings (id, business_name) VALUES (1, 'Old Oven')"},
                items),
         foreign},
        {"items without name",
         joined(settings, {"CREATE TABLE items (id INTEGER PRIMARY KEY, title TEXT, category "
                           "TEXT, status TEXT)"}),
         foreign},
        {"the two columns in each other's table",
         {"CREATE TABLE settings (id INTEGER PRIMARY KEY, name TEXT)",
          "CREATE TABLE items (id INTEGER PRIMARY KEY, bakery_name TEXT)"},
         foreign},
        {"items as a view",
         joined(settings, {"CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT)",
                           "CREATE VIEW items AS SELECT id, name FROM products"}),
         foreign},
    };
    testing::AppHarness live;
    const std::vector<std::string> live_before = testing::full_dump(live.pool());
    for (const Case& c : cases) {
        const fs::path candidate = live.paths().app_data / "candidate.db";
        // All cases share one path, so the last case's file must go first or its tables would
        // still be there for the next CREATE TABLE.
        fs::remove(candidate);
        // SQLite takes a file of no bytes as an empty database, so the statements can build on it;
        // the case without statements keeps it as it is.
        testing::write_bytes(candidate, "");
        if (!c.statements.empty()) testing::run_on_file(candidate, c.statements);
        const std::vector<std::string> before = testing::dump_of_file(candidate);
        std::string error;
        // Returning normally leaves error empty, which is what the accepted cases expect. Any
        // other exception type is not caught here and fails the test.
        try {
            check_and_upgrade(candidate, live.pool());
        } catch (const CommandError& refusal) {
            error = refusal.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
        // Only refused files with content are compared, as an accepted one may be changed by the
        // upgrade.
        if (!c.error.empty() && !c.statements.empty()) {
            EXPECT_EQ(testing::first_difference(testing::dump_of_file(candidate), before), "")
                << c.name;
        }
        EXPECT_EQ(testing::full_dump(live.pool()), live_before) << c.name;
    }
}

// The upgrade steps bring the oldest shape up to this release: the later tables and columns
// arrive and the business name moves to its newer column.
TEST(RestoreCandidate, TheOldestReleaseIsUpgradedToThisOne) {
    testing::AppHarness live;
    const fs::path candidate = live.paths().app_data / "candidate.db";
    testing::run_on_file(candidate, oldest_release_statements());
    check_and_upgrade(candidate, live.pool());
    auto upgraded = db::DbPool::connect(db::PoolOptions{.file = candidate});
    // The live schema is the yardstick, so a table or column added in a later release needs no
    // edit here. Only names are compared, not types or constraints.
    const std::vector<std::string> tables = testing::tables_of(live.pool());
    EXPECT_EQ(names_of(testing::tables_of(*upgraded)), names_of(tables));
    for (const std::string& table : tables) {
        EXPECT_EQ(names_of(testing::columns_of(*upgraded, table)),
                  names_of(testing::columns_of(live.pool(), table)))
            << table;
    }
    // Matching column names would not show a lost row, so the moved value itself is read.
    EXPECT_EQ(testing::value_of(*upgraded, "SELECT business_name FROM settings WHERE id = 1"),
              "t:Old Oven");
}

}  // namespace
}  // namespace tillora
