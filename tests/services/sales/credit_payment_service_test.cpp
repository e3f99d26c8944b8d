/*
 * Pays off credit orders through pay_credit and checks the returned payment, the amount the order
 * still owes and the row booked in cash_flow. Each case starts a new application harness with one
 * order that owes 100.30, so no payment affects the next case. Accepted payments are compared to
 * the exact cent; refused ones are compared by message and by a dump of the database before and
 * after.
 */
#include "services/sales/credit_payment_service.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_infinity = std::numeric_limits<double>::infinity();

// Order 1, a credit sale of Bread that owes 100.30.
void owing_order(AppHarness& harness) {
    const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 100);
    testing::place_order(harness, {testing::order_line(bread, 1, 2)},
                         {{"payment_method", "credit"}});
    testing::run_sql(harness, "UPDATE orders SET total_amount = 100.3, subtotal = 100.3");
}

std::string owed(AppHarness& harness) {
    // Until amount_owed has a value, the order owes its whole total, so the query falls back to
    // total_amount.
    return testing::value_of(harness.pool(),
                             "SELECT COALESCE(amount_owed, total_amount) FROM orders WHERE id = 1");
}

TEST(CreditPaymentService, TakesAPaymentUpToWhatIsOwed) {
    struct Case {
        const char* label;
        std::optional<double> amount;  // none: everything owed
        double paid;
        // None when nothing is left to pay: a full payment gives no value here, not 0, although
        // the order itself stores 0.
        std::optional<double> remaining;
        const char* owed_after;  // as the order stores it
        const char* booked;      // the cash book's payment row
    };
    // Leaving the amount out and naming the exact sum must give the same result. The parts check
    // that the subtraction is brought back to cents: 100.3 - 40 has to be stored as 60.3 and 100.3
    // - 100.29 as 0.01, without a binary remainder.
    const Case cases[] = {
        {"everything owed", std::nullopt, 100.3, std::nullopt, "r:0", "r:100.3"},
        {"exactly what is owed", 100.3, 100.3, std::nullopt, "r:0", "r:100.3"},
        {"a part", 40, 40, 60.3, "r:60.3", "r:40"},
        {"one cent", 0.01, 0.01, 100.29, "r:100.29", "r:0.01"},
        {"a cent less than owed", 100.29, 100.29, 0.01, "r:0.01", "r:100.29"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        owing_order(harness);
        auto connection = harness.pool().acquire();
        const CreditPayment payment = pay_credit(*connection, {1, c.amount, std::nullopt});
        EXPECT_EQ(payment.amount_paid, c.paid) << c.label;
        EXPECT_EQ(payment.remaining, c.remaining) << c.label;
        EXPECT_EQ(owed(harness), c.owed_after) << c.label;
        EXPECT_EQ(testing::value_of(harness.pool(),
                                    "SELECT amount FROM cash_flow WHERE "
                                    "category = 'Credit Payment'"),
                  c.booked)
            << c.label;
    }
}

TEST(CreditPaymentService, RefusesAPaymentItCannotTakeAndWritesNothing) {
    struct Case {
        const char* label;
        std::int64_t order_id;
        std::optional<double> amount;  // none: everything owed
        const char* order_change;      // SQL run on the order before paying, or none
        const char* error;
    };
    // Amounts are judged in cents, so 0.004 counts as 0 and is refused, and an order that owes
    // 0.004 counts as paid. Not a number is refused as not greater than 0, infinity as more than
    // is owed. The paid check comes before the upper limit: 5 against an order owing 0 reports
    // "already paid", not an excess. A returned order is no longer a credit order even though its
    // payment method still says so.
    const Case cases[] = {
        {"a cent over what is owed", 1, 100.31, nullptr,
         "Payment amount cannot exceed credit amount"},
        {"zero", 1, 0.0, nullptr, "Payment amount must be greater than 0"},
        {"below a cent", 1, 0.004, nullptr, "Payment amount must be greater than 0"},
        {"negative", 1, -5, nullptr, "Payment amount must be greater than 0"},
        {"a negative cent", 1, -0.01, nullptr, "Payment amount must be greater than 0"},
        {"not a number", 1, k_nan, nullptr, "Payment amount must be greater than 0"},
        {"infinite", 1, k_infinity, nullptr, "Payment amount cannot exceed credit amount"},
        {"unknown order", 7, 5, nullptr, "Order not found"},
        {"unknown order, everything", 7, std::nullopt, nullptr, "Order not found"},
        {"paid order", 1, 5, "UPDATE orders SET amount_owed = 0", "This order is already paid"},
        {"paid order, everything", 1, std::nullopt, "UPDATE orders SET amount_owed = 0",
         "This order is already paid"},
        {"owing under half a cent", 1, std::nullopt, "UPDATE orders SET amount_owed = 0.004",
         "This order is already paid"},
        {"cash order", 1, 5, "UPDATE orders SET payment_method = 'cash'",
         "This order is not a credit order"},
        {"returned order", 1, std::nullopt, "UPDATE orders SET status = 'returned'",
         "This order is not a credit order"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        owing_order(harness);
        if (c.order_change) testing::run_sql(harness, c.order_change);
        // Taken after the case's own SQL, so the comparison at the end covers only what pay_credit
        // did.
        const auto before = testing::full_dump(harness.pool());
        auto connection = harness.pool().acquire();
        try {
            pay_credit(*connection, {c.order_id, c.amount, std::nullopt});
            // This records a failure without leaving the loop, so the dump is still compared and
            // shows what was written.
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const CommandError& refused) {
            EXPECT_EQ(std::string(refused.what()), c.error) << c.label;
            // Only a missing order is told apart, for the LAN route's 404.
            EXPECT_EQ(dynamic_cast<const CreditOrderNotFound*>(&refused) != nullptr,
                      c.order_id == 7)
                << c.label;
        }
        EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
    }
}

}  // namespace
}  // namespace tillora
