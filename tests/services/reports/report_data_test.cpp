/*
 * Checks the gathered report of a day or a range of days: which rows each section holds and in
 * what order, the JSON kind of their values, refused dates, a failing statement, and the agreement
 * of the report's value, text and pieces. Each test builds its own harness, and those that look at
 * rows seed it with the same fixture days, so ids and positions found in one test hold in the
 * others. The two leading tests fix the row order by id, and later ones rely on it when they index
 * into a section.
 */
#include "services/reports/report_data.h"

#include <gtest/gtest.h>

#include "db/query.h"
#include "db/read_transaction.h"
#include "services/reports/book_figures.h"
#include "support/app_harness.h"
#include "support/report_fixture.h"
#include "util/command_error.h"

namespace tillora {
namespace {

using testing::AppHarness;

// Keeps the order of the rows, so comparing the result checks sorting as well as membership. A row
// whose id is not a number makes get throw.
std::vector<std::int64_t> ids_of(const ordered_json& rows) {
    std::vector<std::int64_t> ids;
    for (const ordered_json& row : rows) ids.push_back(row["id"].get<std::int64_t>());
    return ids;
}

using Ids = std::vector<std::int64_t>;

TEST(ReportData, DayAndRangePickTheirRowsAndOrderTheRangeByDateFirst) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    const ReportData day = gather_day_report(harness.pool(), "2024-05-17");
    EXPECT_EQ(ids_of(day["itemsAdded"]), Ids({1}));
    EXPECT_EQ(ids_of(day["customersAdded"]), Ids({1}));
    EXPECT_EQ(ids_of(day["production"]), Ids({1}));
    EXPECT_EQ(ids_of(day["sales"]), Ids({4, 3}));
    EXPECT_EQ(ids_of(day["cash"]), Ids({3, 2}));
    EXPECT_EQ(ids_of(day["orders"]), Ids({2}));
    EXPECT_EQ(ids_of(day["returns"]), Ids({2, 1}));

    const ReportData range = gather_range_report(harness.pool(), "2024-05-16", "2024-05-17");
    EXPECT_EQ(ids_of(range["itemsAdded"]), Ids({1, 2}));
    // The later day comes first: 4 and 3 of the 17th, then 1 and 2 of the 16th. As 1 precedes 2
    // there, descending id alone cannot be the rule.
    EXPECT_EQ(ids_of(range["sales"]), Ids({4, 3, 1, 2}));
    EXPECT_EQ(ids_of(range["cash"]), Ids({3, 2, 1}));
    EXPECT_EQ(ids_of(range["orders"]), Ids({2, 1}));

    // Valid dates in the wrong order are no error; the lists are merely empty.
    const ReportData backwards = gather_range_report(harness.pool(), "2024-05-17", "2024-05-16");
    for (const char* key :
         {"itemsAdded", "customersAdded", "production", "sales", "cash", "orders", "returns"}) {
        EXPECT_TRUE(backwards[key].empty()) << key;
    }
    // Position 1 is just behind the opening brace, so this proves "cash" the first key. It sorts
    // before "customersAdded" because 'a' is less than 'u'.
    EXPECT_EQ(write_json(day).find("\"cash\""), 1u) << "keys in ascending byte order";
}

// A line whose item is gone is left out, a gone customer only empties the customer fields, and a
// return whose order is gone is not reported.
TEST(ReportData, JoinsToGoneRows) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    const ReportData day = gather_day_report(harness.pool(), "2024-05-17");
    // Index 0 is sale 4 and index 1 is sale 3. The first keeps its customer_id although the name
    // is null, which tells a gone customer from a walk-in, whose id is null too.
    const ordered_json& online = day["sales"][0];
    EXPECT_EQ(online["customer_id"], 2);
    EXPECT_TRUE(online["customer_name"].is_null());
    EXPECT_TRUE(online["customer_phone"].is_null());
    const ordered_json& walk_in = day["sales"][1];
    EXPECT_TRUE(walk_in["customer_id"].is_null());
    EXPECT_TRUE(day["orders"][0]["customer_name"].is_null());
    EXPECT_EQ(day["returns"].size(), 2u);
}

TEST(ReportData, RowValuesKeepTheirKinds) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    const ReportData range = gather_range_report(harness.pool(), "2024-05-16", "2024-05-17");
    const ordered_json& bread = range["itemsAdded"][0];
    EXPECT_EQ(bread["stock"].get<double>(), 12.5) << "a stock is a quantity";
    EXPECT_TRUE(bread["low_stock_threshold"].is_null());
    const ordered_json& cake = range["itemsAdded"][1];
    // Checks the kind, since comparing with a number would not: nlohmann's json holds 4 and 4.0
    // equal. The threshold below is compared by value only.
    EXPECT_TRUE(cake["stock"].is_number_float());
    EXPECT_EQ(cake["low_stock_threshold"], 4);
    EXPECT_TRUE(range["cash"][2]["category"].is_null());
    EXPECT_EQ(range["orders"][1]["item_count"], 2) << "counted, not the stored column";
    EXPECT_EQ(range["orders"][0]["item_count"], 1);
    EXPECT_TRUE(range["orders"][0]["tax_amount"].is_null());
    // The field counts make a column added to or dropped from a row fail here.
    EXPECT_EQ(range["sales"][0].size(), 14u);
    EXPECT_EQ(range["orders"][0].size(), 15u);

    const ordered_json& settings = range["settings"];
    EXPECT_EQ(settings["currency"], "PKR");
    EXPECT_TRUE(settings["tax_enabled"].is_number_integer());
    EXPECT_TRUE(settings["tax_rate"].is_number_float());
    EXPECT_FALSE(settings.contains("pin_hash"));

    // Without a settings row the section is an empty object, neither null nor an error.
    db::execute(harness.pool(), "DELETE FROM settings");
    EXPECT_EQ(gather_day_report(harness.pool(), "2024-05-17")["settings"], ordered_json::object());
}

TEST(ReportData, ReturnsCarryTheirLinesAndFigures) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    // Copied rather than bound by reference, because the report it is taken from is a temporary
    // that ends with this statement.
    const ordered_json returns = gather_day_report(harness.pool(), "2024-05-17")["returns"];
    const ordered_json& two_lines = returns[1];
    const std::string summary = two_lines["items_summary"].get<std::string>();
    // Either order of the joined lines is accepted; only the text of each line is fixed.
    EXPECT_TRUE(summary == "Bread x2.0,Cake x1.5" || summary == "Cake x1.5,Bread x2.0") << summary;
    EXPECT_EQ(two_lines["items_subtotal"].get<double>(), 10.0);
    EXPECT_EQ(two_lines["tax_amount"].get<double>(), 1.5);
    EXPECT_EQ(two_lines["payment_method"], "cash");
    EXPECT_EQ(two_lines["customer_name"], "Ann");
    EXPECT_EQ(two_lines.size(), 12u);
    const ordered_json& no_lines = returns[0];
    EXPECT_TRUE(no_lines["items_summary"].is_null());
    EXPECT_TRUE(no_lines["items_subtotal"].is_number_float());
    EXPECT_EQ(no_lines["items_subtotal"].get<double>(), 0.0);
    // By this rule 4.125 becomes 4.13, where rounding halves to even would give 4.12.
    EXPECT_EQ(no_lines["tax_amount"].get<double>(), 4.13) << "halves away from zero";
}

TEST(ReportData, DatesAreCheckedBeforeAnythingIsRead) {
    AppHarness harness;
    // Some of these have the right shape but name no day, such as 2023-02-29 outside a leap year;
    // others differ from a good date by one space, a newline or full-width digits.
    const char* refused[] = {"../../x",
                             "2024-05-1",
                             " 2024-05-17",
                             "2024-05-17\n",
                             "2024-05-17 ",
                             "2023-02-29",
                             "2024-13-01",
                             "2024/05/17",
                             "２０２４-05-17",
                             "20240517",
                             ""};
    for (const char* date : refused) {
        // The message repeats the date unchanged, so the empty one leaves two spaces after the
        // colon.
        const std::string expected =
            std::string("Invalid date: ") + date + " (expected YYYY-MM-DD)";
        try {
            gather_day_report(harness.pool(), date);
            ADD_FAILURE() << "accepted " << date;
        } catch (const CommandError& error) {
            EXPECT_EQ(error.what(), expected);
        }
        // The start is valid here, so the refusal must come from the end date.
        EXPECT_THROW(gather_range_report(harness.pool(), "2024-01-01", date), CommandError) << date;
    }
    EXPECT_NO_THROW(gather_day_report(harness.pool(), "2024-02-29"));
}

TEST(ReportData, AStatementErrorEndsTheGathering) {
    AppHarness harness;
    // No rows are seeded: the missing table must fail the gathering even when there would be
    // nothing to list.
    db::execute(harness.pool(), "DROP TABLE return_items");
    try {
        gather_day_report(harness.pool(), "2024-05-17");
        ADD_FAILURE() << "gathered without return_items";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "no such table: return_items");
    }
}

// A LAN server answers the text, written a row at a time; it must read as the gathered value.
TEST(ReportData, TheTextIsTheGatheredValuesOwnText) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    // Compared as strings, so key order, spacing and number format must match too, not just the
    // values.
    EXPECT_EQ(gather_day_report_text(harness.pool(), "2024-05-17"),
              gather_day_report(harness.pool(), "2024-05-17").dump());
    EXPECT_EQ(gather_range_report_text(harness.pool(), "2024-05-16", "2024-05-17"),
              gather_range_report(harness.pool(), "2024-05-16", "2024-05-17").dump());
    // A period without rows still lists every section.
    EXPECT_EQ(gather_day_report_text(harness.pool(), "2020-01-01"),
              gather_day_report(harness.pool(), "2020-01-01").dump());
}

// The report carries the book's figures of its period, in its value, its text and its piece, so a
// report drawn from any of them shows what the dashboard shows.
TEST(ReportData, CarriesTheBooksFiguresInEveryForm) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    for (const auto& [start, end] : {std::pair{"2024-05-17", "2024-05-17"},
                                     std::pair{"2024-05-16", "2024-05-17"}}) {
        json expected;
        {
            // The inner scope ends the snapshot first and then hands back the connection, so
            // neither is held while the gathering below uses the pool.
            auto connection = harness.pool().acquire();
            db::ReadTransaction snapshot(*connection);
            expected = book_figures_json(book_figures(*connection, start, end));
        }
        const ReportData range = gather_range_report(harness.pool(), start, end);
        // Converting to json sorts the keys, so only the names and values of the figures count.
        EXPECT_EQ(json(range["figures"]), expected) << start;
        EXPECT_EQ(ReportData::parse(gather_range_report_text(harness.pool(), start, end)), range);
        // Joins the parts as they arrive and parses the whole, so a piece may be split anywhere
        // but must be a complete JSON value by itself.
        const auto piece = [&](std::string_view name) {
            std::string text;
            write_range_piece(harness.pool(), start, end, name,
                              [&](std::string_view part) { text += part; });
            return ReportData::parse(text);
        };
        EXPECT_EQ(json(piece("figures")), expected);
        for (const char* list :
             {"cash", "customersAdded", "itemsAdded", "orders", "production", "returns", "sales"})
            EXPECT_EQ(piece(list), range[list]) << start << " " << list;
    }
    const ReportData day = gather_day_report(harness.pool(), "2024-05-17");
    // Guards the comparisons above: figures left at their defaults on both sides would agree as
    // well.
    EXPECT_NE(json(day["figures"]), book_figures_json({})) << "the fixture day sold something";
    EXPECT_EQ(ReportData::parse(gather_day_report_text(harness.pool(), "2024-05-17")), day);
}

}  // namespace
}  // namespace tillora
