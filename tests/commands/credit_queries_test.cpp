/*
 * Checks the commands that read what customers owe: balances, the summary, the list of customers
 * and the order lists. Rows are inserted by SQL, and the expected ids follow from the order of
 * insertion. The first two tests fill their own small database, while those on the CreditQueries
 * fixture share one set of rows mixing orders that count with orders that do not. The expected
 * sums can be added up by hand from these rows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::ids_of;

TEST(CreditQueriesWithoutCredit, EverythingIsZeroOrEmpty) {
    AppHarness harness;
    testing::run_sql(harness, "INSERT INTO customers (name, phone) VALUES ('Ann', '1')");
    testing::run_sql(harness,
                     "INSERT INTO orders (date, customer_id, payment_method, total_amount) VALUES "
                     "('2026-03-01', 1, 'cash', 5)");
    EXPECT_EQ(harness.ok("credit_get_total_balance"),
              json({{"total_credit", 0.0}, {"credit_count", 0}}));
    // With no credit order there is no oldest date, and the field is null rather than missing.
    EXPECT_EQ(harness.ok("credit_get_summary"), json({{"customers_with_credit", 0},
                                                      {"total_credit", 0.0},
                                                      {"total_credit_orders", 0},
                                                      {"oldest_credit_date", nullptr}}));
    EXPECT_EQ(harness.ok("credit_get_all_customers_with_credit"), json::array());
    EXPECT_EQ(harness.ok("credit_get_all_orders"), json::array());
    // Customer 1 exists but has only a cash order, and customer 9 does not exist; both get the
    // same empty answers instead of an error.
    for (std::int64_t customer : {1, 9}) {
        EXPECT_EQ(harness.ok("credit_get_customer_orders", {{"customerId", customer}}),
                  json::array());
        EXPECT_EQ(harness.ok("credit_get_customer_balance", {{"customerId", customer}}),
                  json({{"total_credit", 0.0}, {"credit_count", 0}}));
    }
}

// The date sorts first and the id breaks ties: orders 4, 3 and 1 of 1 March come before order 2 of
// 28 February. The insert names no status, so these orders count through the column's default,
// unlike the explicit NULL of order 10 below.
TEST(CreditOrdersOfOneDate, ComeNewestFirstByTheirId) {
    AppHarness harness;
    testing::run_sql(
        harness,
        "INSERT INTO orders (date, payment_method, total_amount) VALUES ('2026-03-01', 'credit', "
        "1), "
        "('2026-02-28', 'credit', 2), ('2026-03-01', 'credit', 3), ('2026-03-01', 'credit', 4)");
    EXPECT_EQ(ids_of(harness.ok("credit_get_all_orders")), (std::vector<std::int64_t>{4, 3, 1, 2}));
}

// Ann (1) owes on orders 1 and 2; Bob (2, inactive) on 5, and 6 owes 0 (paid up); Cy (3) has only
// a paid-up order; order 7 is a walk-in credit sale. Orders 3 (returned), 4 (cash), 9 ('Credit')
// and 10 (no status) are no credit orders, and orders 6 and 8 owe nothing, so no figure counts
// them.
class CreditQueries : public ::testing::Test {
  protected:
    // Runs before each test on a database of its own, so customer and order ids start at 1 every
    // time.
    void SetUp() override {
        testing::run_sql(
            harness,
            "INSERT INTO customers (name, phone, status) VALUES ('Ann', '1', 'active'), "
            "('Bob', '2', 'inactive'), ('Cy', '3', 'active')");
        struct Order {
            std::int64_t customer;  // 0 for none
            const char* method;
            double total;
            const char* status;
            const char* created_at;
        };
        // The position of a row is its order id, and the tests name these ids. A row added in the
        // middle would shift the expected lists and sums; add new ones at the end.
        const Order orders[] = {
            {1, "credit", 100, "completed", "2026-03-01 10:00:00"},
            {1, "credit", 50, "partial_return", "2026-03-02 10:00:00"},
            {1, "credit", 70, "returned", "2026-03-03 10:00:00"},
            {1, "cash", 40, "completed", "2026-03-03 10:00:00"},
            {2, "credit", 10, "completed", "2026-02-01 10:00:00"},
            {2, "credit", 0, "completed", "2026-02-02 10:00:00"},
            {0, "credit", 999, "completed", "2026-01-01 10:00:00"},
            {3, "credit", 0, "completed", "2026-02-03 10:00:00"},
            {1, "Credit", 5, "completed", "2026-03-04 10:00:00"},
            {1, "credit", 6, nullptr, "2026-03-05 10:00:00"},
        };
        for (const Order& order : orders) {
            // Customer 0 becomes NULL through NULLIF, the date is cut from created_at ("2026-03-01
            // 10:00:00" gives "2026-03-01"), and the total serves as subtotal too. A null status
            // is bound as SQL NULL instead of falling back to the column's default.
            testing::run_sql(
                harness,
                "INSERT INTO orders (date, customer_id, payment_method, subtotal, total_amount, "
                "status, "
                "created_at) VALUES (substr(?5, 1, 10), NULLIF(?1, 0), ?2, ?3, ?3, ?4, ?5)",
                {order.customer, order.method, order.total,
                 order.status ? db::Param(order.status) : db::Param(nullptr), order.created_at});
        }
    }

    // GoogleTest builds a new fixture object for each test, so no test sees rows of another.
    AppHarness harness;
};

TEST_F(CreditQueries, OneCustomersOrdersAndBalance) {
    const json orders = harness.ok("credit_get_customer_orders", {{"customerId", 1}});
    EXPECT_EQ(ids_of(orders), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(orders[0]["customer_name"], "Ann");
    EXPECT_EQ(orders[0]["status"], "partial_return");
    // Pins the shape of the row: a field added to or dropped from the answer fails here.
    EXPECT_EQ(orders[0].size(), 18u);
    // Orders 1 and 2 make 100 + 50; the partly returned order still counts with its total, the
    // fully returned one does not.
    EXPECT_EQ(harness.ok("credit_get_customer_balance", {{"customerId", 1}}),
              json({{"total_credit", 150.0}, {"credit_count", 2}}));
    // Cy's only credit order owes 0, so it is left out of the count as well as the sum.
    EXPECT_EQ(harness.ok("credit_get_customer_balance", {{"customerId", 3}}),
              json({{"total_credit", 0.0}, {"credit_count", 0}}));
}

TEST_F(CreditQueries, TheTotalTakesInWalkInCreditAndTheSummaryLeavesItOut) {
    // 100 + 50 + 10 + 999 from orders 1, 2, 5 and 7.
    EXPECT_EQ(harness.ok("credit_get_total_balance"),
              json({{"total_credit", 1159.0}, {"credit_count", 4}}));
    // Without the walk-in's 999, 160 on three orders remains. The oldest date is that of Bob's
    // order 5, although the walk-in order 7 is older.
    EXPECT_EQ(harness.ok("credit_get_summary"),
              json({{"customers_with_credit", 2},
                    {"total_credit", 160.0},
                    {"total_credit_orders", 3},
                    {"oldest_credit_date", "2026-02-01 10:00:00"}}));
}

TEST_F(CreditQueries, CustomersWhoOweHighestFirstAndEveryCreditOrder) {
    const json customers = harness.ok("credit_get_all_customers_with_credit");
    // Bob is listed although inactive, since he still owes; Cy is not. The last dates skip orders
    // that do not count: Ann's is that of order 2, not of the later 3, 9 or 10, and Bob's is that
    // of order 5, not of the paid-up 6.
    EXPECT_EQ(customers, json::parse(R"([
        {"id":1,"name":"Ann","phone":"1","address":null,"status":"active","credit_balance":150.0,
         "credit_orders_count":2,"last_credit_date":"2026-03-02 10:00:00"},
        {"id":2,"name":"Bob","phone":"2","address":null,"status":"inactive","credit_balance":10.0,
         "credit_orders_count":1,"last_credit_date":"2026-02-01 10:00:00"}])"));

    const json orders = harness.ok("credit_get_all_orders");
    std::vector<std::int64_t> ids = ids_of(orders);
    // Newest first across all customers, which puts the walk-in order last; the checks through
    // back() depend on that.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 1, 5, 7}));
    EXPECT_EQ(orders.back()["customer_name"], nullptr);
    EXPECT_EQ(orders.back()["customer_phone"], nullptr);
    EXPECT_EQ(orders[0]["customer_phone"], "1");
    // One field more than a row of a single customer's list.
    EXPECT_EQ(orders[0].size(), 19u);
}

}  // namespace
}  // namespace tillora
