/*
 * Drives the cash-book commands through the application harness and checks both their answers and
 * the rows left in cash_flow. Refusals are checked by comparing a dump of the database before and
 * after, so a refused entry that still wrote something would fail. Listings and balances are read
 * from rows inserted with SQL, which can hold values the create command refuses. Each test builds
 * its own harness and counts on ids starting at 1, so the order of inserts inside a test matters.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::ids_of;

// Builds a valid entry and lays the given fields over it, so a case names just what it changes. A
// field given as null replaces the default with null; it does not remove the key.
json entry(json fields) {
    json base = {{"date", "2026-03-01"}, {"type", "IN"}, {"amount", 10}, {"category", "Tips"}};
    // An argument of {} arrives as a JSON null, not an empty object, and update() throws on
    // anything but an object. The check lets entry({}) mean the unchanged defaults.
    if (fields.is_object()) base.update(fields);
    return base;
}

// Row 1 exists; create and update refuse the same entries with the same texts.
TEST(Cash, CreateAndUpdateRefuseBadEntriesAndChangeNothing) {
    struct Case {
        json fields;
        const char* error;
    };
    const char* type = R"(Type must be either "IN" or "OUT")";
    const char* amount = "Amount must be a valid positive number";
    // Cases with two faults fix the order of the checks: type is judged before amount, and amount
    // before date. The type is matched exactly, so lower case or a leading space is refused. A
    // date needs both the dashed form and a day that exists, which 2026-02-30 does not.
    const Case cases[] = {
        {{{"type", "in"}}, type},
        {{{"type", nullptr}}, type},
        {{{"type", " IN"}, {"amount", nullptr}}, type},
        {{{"amount", nullptr}, {"date", nullptr}}, amount},
        {{{"amount", "12.5"}}, amount},
        {{{"amount", 0}}, amount},
        {{{"amount", -5}}, amount},
        {{{"amount", 0.004}}, amount},  // rounds to 0
        {{{"amount", true}}, amount},
        {{{"amount", json::array({1})}}, amount},
        {{{"date", nullptr}}, "Date is required"},
        {{{"date", ""}}, "Date is required"},
        {{{"date", "2026-02-30"}}, "Date must be a real date written YYYY-MM-DD"},
        {{{"date", "20260301"}}, "Date must be a real date written YYYY-MM-DD"},
        {{{"date", "2026-03-01' OR '1'='1"}}, "Date must be a real date written YYYY-MM-DD"},
    };
    AppHarness harness;
    // Gives cash_update a row to aim at, so its refusals below come from the entry and not from an
    // unknown id.
    harness.ok("cash_create", {{"entry", entry({})}});
    for (const Case& c : cases) {
        // Taken anew for each case, so a change is reported against the case that made it.
        const auto before = testing::full_dump(harness.pool());
        EXPECT_EQ(harness.error("cash_create", {{"entry", entry(c.fields)}}), c.error)
            << c.fields.dump();
        EXPECT_EQ(harness.error("cash_update", {{"id", 1}, {"entry", entry(c.fields)}}), c.error)
            << c.fields.dump();
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.fields.dump();
    }
    // The entry is valid here, which leaves the unknown id as the sole reason to refuse.
    EXPECT_EQ(harness.error("cash_update", {{"id", 9}, {"entry", entry({})}}),
              "Cash entry not found");
    // The near misses: half a cent is a cent, and an amount is stored at the cent.
    EXPECT_EQ(harness.ok("cash_create", {{"entry", entry({{"amount", 0.005}})}})["amount"], 0.01);
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3; rounding to the cent makes the
    // answer equal to 0.3 exactly.
    EXPECT_EQ(harness.ok("cash_create", {{"entry", entry({{"amount", 0.1 + 0.2}})}})["amount"],
              0.3);
    // A date that is a number fails while the arguments are being read, so the text names the
    // argument and the command. An amount of the wrong JSON type, such as true above, gets the
    // ordinary amount message instead.
    EXPECT_EQ(harness.error("cash_create", {{"entry", entry({{"date", 20260301}})}}),
              "invalid args `entry` for command `cash_create`: invalid type: integer `20260301`, "
              "expected a string");
}

TEST(Cash, CreateUpdateAndDeleteAnswerWhatTheyStored) {
    AppHarness harness;
    // The unknown key "extra" is accepted and dropped, and the optional fields left out come back
    // as null.
    const json created = harness.ok(
        "cash_create",
        {{"entry", {{"date", "2026-03-01"}, {"type", "OUT"}, {"amount", 12}, {"extra", 1}}}});
    EXPECT_EQ(created, json({{"id", 1},
                             {"date", "2026-03-01"},
                             {"type", "OUT"},
                             {"category", nullptr},
                             {"amount", 12.0},
                             {"description", nullptr}}));
    // JSON numbers compare by value, so 12 and 12.0 are equal above; this check is what makes sure
    // the amount is answered as a floating-point number.
    EXPECT_TRUE(created["amount"].is_number_float());
    EXPECT_EQ(
        testing::rows_of(harness.pool(), "SELECT category, amount, description FROM cash_flow"),
        (std::vector<std::string>{"null | r:12 | null"}));

    // The update replaces the whole set of fields: type goes from OUT to IN, and the category and
    // description that were null are filled.
    const json updated = harness.ok(
        "cash_update", {{"id", 1}, {"entry", entry({{"amount", 7}, {"description", "Rent"}})}});
    EXPECT_EQ(updated, json({{"id", 1},
                             {"date", "2026-03-01"},
                             {"type", "IN"},
                             {"category", "Tips"},
                             {"amount", 7},
                             {"description", "Rent"}}));
    EXPECT_EQ(testing::cash_rows(harness), (std::vector<std::string>{"2026-03-01|IN|Tips|7|Rent"}));

    EXPECT_EQ(harness.ok("cash_delete", {{"id", 1}}), json({{"success", true}}));
    // Deleting an id that is already gone succeeds as well, so a repeated request does no harm.
    EXPECT_EQ(harness.ok("cash_delete", {{"id", 1}}), json({{"success", true}}));
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM cash_flow"), 0);
}

// Rows 1 to 5: two on 03-02 written in the same second, one with a later created_at on 03-01,
// one on 03-03 and one of a type that is neither IN nor OUT.
TEST(Cash, DayAndRangeComeNewestFirstAndTheBalanceSumsEveryDate) {
    AppHarness harness;
    // With no rows the sums are answered as 0.0, not as null.
    EXPECT_EQ(harness.ok("cash_get_balance"), json({{"balance", 0.0},
                                                    {"total_in", 0.0},
                                                    {"total_out", 0.0},
                                                    {"online_balance", 0.0},
                                                    {"online_in", 0.0},
                                                    {"online_out", 0.0}}));
    struct Row {
        const char* date;
        const char* type;
        double amount;
        const char* created_at;
    };
    const Row rows[] = {{"2026-03-01", "IN", 100.5, "2026-03-01 09:00:00"},
                        {"2026-03-02", "OUT", 20.25, "2026-03-02 10:00:00"},
                        {"2026-03-02", "IN", 5, "2026-03-02 10:00:00"},
                        {"2026-03-01", "OUT", 0.25, "2026-03-01 11:00:00"},
                        {"2026-03-03", "in", 1000, "2026-03-03 08:00:00"}};
    for (const Row& row : rows) {
        // Written straight to the table because these rows need a chosen created_at and a type of
        // "in", which cash_create refuses. payment_method is left to its default.
        testing::run_sql(
            harness,
            "INSERT INTO cash_flow (date, type, amount, created_at) VALUES (?1, ?2, ?3, ?4)",
            {row.date, row.type, row.amount, row.created_at});
    }
    struct Case {
        const char* command;
        json args;
        std::vector<std::int64_t> ids;
    };
    // Dates run newest first, so row 4 follows rows 2 and 3 in a range despite its higher id.
    // Where date and created_at are equal, the higher id leads: 3 before 2. Both ends of a range
    // are included, a reversed range is empty, and 2026-3-1 matches nothing because dates are
    // compared as written.
    const Case cases[] = {
        {"cash_get_by_date", {{"date", "2026-03-02"}}, {3, 2}},
        {"cash_get_by_date", {{"date", "2026-03-01"}}, {4, 1}},
        {"cash_get_by_date", {{"date", "2026-3-1"}}, {}},
        {"cash_get_by_date_range",
         {{"start", "2000-01-01"}, {"end", "2099-12-31"}},
         {5, 3, 2, 4, 1}},
        {"cash_get_by_date_range", {{"start", "2026-03-01"}, {"end", "2026-03-02"}}, {3, 2, 4, 1}},
        {"cash_get_by_date_range", {{"start", "2026-03-02"}, {"end", "2026-03-01"}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids_of(harness.ok(c.command, c.args)), c.ids) << c.args.dump();
    const json day = harness.ok("cash_get_by_date", {{"date", "2026-03-03"}});
    EXPECT_EQ(day[0].size(), 9u);
    // The insert named no payment method, so a row without one counts as drawer money.
    EXPECT_EQ(day[0]["payment_method"], "cash");
    EXPECT_EQ(day[0]["category"], nullptr);
    // In is 100.5 + 5 and out is 20.25 + 0.25. The 1000 of type "in" is listed for its day but
    // belongs to neither sum.
    EXPECT_EQ(harness.ok("cash_get_balance"), json({{"balance", 105.5 - 20.5},
                                                    {"total_in", 105.5},
                                                    {"total_out", 20.5},
                                                    {"online_balance", 0.0},
                                                    {"online_in", 0.0},
                                                    {"online_out", 0.0}}));
}

}  // namespace
}  // namespace tillora
