/*
 * Checks the texts the cash book stores for orders, sales, refunds and credit payments, and the
 * form in which reports show them. The builders are compared with exact strings because the report
 * side finds the remaining amount by the wording of the stored text. A change to the wording of a
 * partial payment therefore has to be matched in shown_cash_description. The last test fixes which
 * payment methods count as paid.
 */
#include "services/sales/cash_book_texts.h"

#include <gtest/gtest.h>

#include "util/number_text.h"

namespace tillora {
namespace {

TEST(CashBookTexts, DescriptionTexts) {
    // A discount of 0 and an empty tax list drop their brackets, but an empty item list keeps the
    // space after the colon, which gives two spaces in "Order #3:  (2.5%". Only the exact word
    // "full" makes a full return; "Full" is treated as partial. Some amounts are calculated here
    // so that binary remainders reach the builder: 100.3 - 50.1 is slightly off 50.2 and must
    // still print as 50.2.
    const std::pair<std::string, const char*> cases[] = {
        {order_description(12, "Bread x2, Milk x1", 10, {"GST 17%: +15.3"}),
         "Order #12: Bread x2, Milk x1 (10% discount applied) (GST 17%: +15.3)"},
        {order_description(3, "Bread x2", 0, {}), "Order #3: Bread x2"},
        {order_description(3, "", 2.5, {"A 5%: +1", "B 1%: +0.2"}),
         "Order #3:  (2.5% discount applied) (A 5%: +1, B 1%: +0.2)"},
        {payment_change_description(7, ""), "Order #7: "},
        {payment_change_description(7, "Flour x2.5"), "Order #7: Flour x2.5"},
        {sale_description("Flour", 2.5), "Sale: Flour x 2.5"},
        {sale_description("Bread", 3), "Sale: Bread x 3"},
        {refund_description(12, "partial", {"GST 17%"}),
         "Refund for Order #12 (Partial return incl. GST 17%)"},
        {refund_description(12, "Full", {}), "Refund for Order #12 (Partial return)"},
        {refund_description(12, "full", {}), "Refund for Order #12 (Full return)"},
        {full_credit_payment_description(4, "Bread x1"), "Credit payment for Order #4: Bread x1"},
        {partial_credit_payment_description(4, "Bread x1", 100 - 33.3),
         "Partial credit payment for Order #4: Bread x1 (Remaining: 66.7)"},
        {partial_credit_payment_description(4, "", 100.3 - 50.1),
         "Partial credit payment for Order #4:  (Remaining: 50.2)"},
        {sale_description("Flour", 0.022 + 25.769), "Sale: Flour x 25.791"},
        {payment_change_description(7, "Flour x" + quantity_text(238.87699999999998)),
         "Order #7: Flour x238.877"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(CashBookTexts, ReportsShowAPaymentsRemainderAsMoney) {
    struct Case {
        const char* category;
        std::string description;
        const char* shown;
    };
    // Only a "Credit Payment" text that ends in "(Remaining: " with a plain decimal number and the
    // closing bracket is rewritten, to two places: 66.7 becomes 66.70 and 5 becomes 5.00. An
    // exponent, an empty amount or words after the bracket leave the text unchanged.
    const Case cases[] = {
        {"Credit Payment", partial_credit_payment_description(4, "Dough x1", 7.19 - 4),
         "Partial credit payment for Order #4: Dough x1 (Remaining: 3.19)"},
        {"Credit Payment", "Partial credit payment for Order #4:  (Remaining: 66.7)",
         "Partial credit payment for Order #4:  (Remaining: 66.70)"},
        {"Credit Payment", "x (Remaining: 5)", "x (Remaining: 5.00)"},
        // Texts the payment does not write are shown as stored.
        {"Sales", "x (Remaining: 3.1900000000000004)", "x (Remaining: 3.1900000000000004)"},
        {"Credit Payment", "x (Remaining: inf)", "x (Remaining: inf)"},
        {"Credit Payment", "x (Remaining: 1e5)", "x (Remaining: 1e5)"},
        {"Credit Payment", "x (Remaining: )", "x (Remaining: )"},
        {"Credit Payment", "x (Remaining: 3.19) later", "x (Remaining: 3.19) later"},
        {"Credit Payment", "Credit payment for Order #4: Dough x1",
         "Credit payment for Order #4: Dough x1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_cash_description(c.category, c.description), c.shown) << c.description;
    }
}

TEST(CashBookTexts, PaidMethods) {
    // The match is exact, with no change of case and no trimming, so "Cash" and "cash " are not
    // paid methods.
    const std::pair<const char*, bool> cases[] = {{"cash", true},  {"online", true},
                                                  {"Cash", false}, {"credit", false},
                                                  {"", false},     {"cash ", false}};
    for (const auto& [method, paid] : cases) EXPECT_EQ(is_paid_method(method), paid) << method;
}

}  // namespace
}  // namespace tillora
