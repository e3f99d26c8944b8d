/*
 * Drives the customer read commands through an AppHarness and compares their JSON answers. Rows
 * are put in with plain SQL instead of the create command, so a test can set a status or an order
 * total directly. Each test builds its own harness and relies on insertion order for ids: the
 * first customer added is 1, the next 2.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> names_of(const json& rows) {
    std::vector<std::string> names;
    for (const json& row : rows) names.push_back(row["name"]);
    return names;
}

void add_customer(AppHarness& harness, const char* name, const char* phone,
                  const char* status = "active") {
    testing::run_sql(harness, "INSERT INTO customers (name, phone, status) VALUES (?1, ?2, ?3)",
                     {name, phone, status});
}

// Binds the total twice, as subtotal and as total_amount, and writes no sale lines. The customer
// must already have been added, as its id is given by number.
void add_order(AppHarness& harness, std::int64_t customer_id, const char* method, double total,
               const char* status = "completed") {
    testing::run_sql(
        harness,
        "INSERT INTO orders (date, customer_id, payment_method, subtotal, total_amount, status) "
        "VALUES ('2026-03-01', ?1, ?2, ?3, ?3, ?4)",
        {customer_id, method, total, status});
}

TEST(CustomerQueries, AnEmptyTableAnswersNothingFound) {
    AppHarness harness;
    for (const char* command :
         {"customers_get_all", "customers_get_active", "customers_get_all_with_stats"}) {
        EXPECT_EQ(harness.ok(command), json::array()) << command;
    }
    EXPECT_EQ(harness.ok("customers_search", {{"query", ""}}), json::array());
    EXPECT_EQ(harness.ok("customers_get_by_id", {{"id", 1}}), json(nullptr));
    EXPECT_EQ(harness.ok("customers_get_order_count", {{"id", 1}}), json({{"count", 0}}));
    EXPECT_EQ(harness.error("customers_get_by_id", {{"id", 2.5}}),
              "invalid args `id` for command `customers_get_by_id`: invalid type: floating point "
              "`2.5`, expected i64");
}

TEST(CustomerQueries, ListsSortByteByByteAndTheActiveListLeavesOutInactive) {
    AppHarness harness;
    add_customer(harness, "alice", "111-2222");
    add_customer(harness, "Bob", "333 4444", "inactive");
    add_customer(harness, "Ann", "555");
    // Capitals have lower byte values than small letters, so "alice" comes after "Bob"; a sort
    // that ignored case would put it first.
    EXPECT_EQ(names_of(harness.ok("customers_get_all")),
              (std::vector<std::string>{"Ann", "Bob", "alice"}));
    EXPECT_EQ(names_of(harness.ok("customers_get_active")),
              (std::vector<std::string>{"Ann", "alice"}));
    // Id 2 is the inactive Bob: a lookup by id does not filter on status.
    const json bob = harness.ok("customers_get_by_id", {{"id", 2}});
    EXPECT_EQ(bob["phone"], "333 4444");
    EXPECT_EQ(bob["address"], nullptr);
    EXPECT_EQ(bob.size(), 7u);
}

TEST(CustomerQueries, SearchMatchesActiveNamesAndPhonesWithLikeRules) {
    AppHarness harness;
    add_customer(harness, "alice", "111-2222");
    add_customer(harness, "ALIbaba", "999");
    add_customer(harness, "Bob", "333 4444", "inactive");
    // Adds Z10 to Z21, all active, with phones "0" to "11". That makes 14 active customers, more
    // than the ten names a search answers.
    for (int i = 0; i < 12; ++i)
        add_customer(harness, fmt::format("Z{}", 10 + i).c_str(), std::to_string(i).c_str());
    struct Case {
        const char* query;
        std::vector<std::string> names;
    };
    // Case is ignored, so "ali" finds both spellings. Phones match as stored: "1-22" is part of
    // "111-2222", but "1112222" is not. The empty query matches all 14 active rows and is cut to
    // ten, which drops "alice" at the end of the byte order. The underscore stands for any one
    // character, so "Z1_" finds Z10 to Z19.
    const Case cases[] = {
        {"ali", {"ALIbaba", "alice"}},
        {"1-22", {"alice"}},
        {"1112222", {}},
        {"Bob", {}},
        {"3 4", {}},
        {"", {"ALIbaba", "Z10", "Z11", "Z12", "Z13", "Z14", "Z15", "Z16", "Z17", "Z18"}},
        {"'; DROP TABLE customers; --", {}},
        {"Z1_", {"Z10", "Z11", "Z12", "Z13", "Z14", "Z15", "Z16", "Z17", "Z18", "Z19"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_of(harness.ok("customers_search", {{"query", c.query}})), c.names)
            << c.query;
    }
    // 3 named customers plus 12 from the loop: the query holding SQL was matched as text.
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM customers"), 15);
}

// Ann: no orders. Bob: a credit order returned in full. Cy: credit of 150 and 250, the first paid
// down to 50, and a cash order. Dee: a credit order paid in full (now cash).
TEST(CustomerQueries, WithStatsCountsEveryOrderAndSumsOnlyWhatIsOwed) {
    AppHarness harness;
    for (const char* name : {"Ann", "Bob", "Cy", "Dee"}) add_customer(harness, name, name);
    add_order(harness, 2, "credit", 80, "returned");
    add_order(harness, 3, "credit", 50);
    add_order(harness, 3, "credit", 250, "partial_return");
    add_order(harness, 3, "cash", 40);
    add_order(harness, 4, "cash", 70);
    // This credit order belongs to no customer, so its 999 must not reach anyone's balance.
    testing::run_sql(harness,
                     "INSERT INTO orders (date, payment_method, total_amount) VALUES "
                     "('2026-03-01', 'credit', 999)");
    const json rows = harness.ok("customers_get_all_with_stats");
    ASSERT_EQ(rows.size(), 4u);
    // For Cy, 50 + 250 = 300 is owed and the cash 40 adds only to the count of 3. Bob's returned
    // order is counted but owes nothing.
    const std::pair<std::int64_t, double> expected[] = {{0, 0.0}, {1, 0.0}, {3, 300.0}, {1, 0.0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i]["order_count"], expected[i].first) << rows[i]["name"];
        EXPECT_EQ(rows[i]["credit_balance"], expected[i].second) << rows[i]["name"];
        // JSON integer 0 compares equal to 0.0, so the type needs its own check.
        EXPECT_TRUE(rows[i]["credit_balance"].is_number_float()) << rows[i]["name"];
        EXPECT_EQ(rows[i].size(), 9u);
    }
    EXPECT_EQ(harness.ok("customers_get_order_count", {{"id", 2}}), json({{"count", 1}}));
    EXPECT_EQ(harness.ok("customers_get_order_count", {{"id", 3}}), json({{"count", 3}}));
}

}  // namespace
}  // namespace tillora
