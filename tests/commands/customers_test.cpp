/*
 * Exercises the commands that create, update, toggle and delete customers, from the JSON arguments
 * to the rows left behind. Refusals are checked by their exact message and, in most tests, by
 * dumping the database before and after the call, which shows that nothing was written. Successful
 * calls are checked by their answer, often together with a read or a count of what was stored. The
 * tests expect ids to start at 1 in a new harness, so the order in which customers are created
 * matters.
 */
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/order_fixture.h"
#include "support/sqlite_inspect.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::order_line;

// A null address leaves the key out altogether. A case that has to send an explicit null must add
// it to the result itself.
json customer(const char* name, const std::string& phone, json address = json()) {
    json fields = {{"name", name}, {"phone", phone}};
    if (!address.is_null()) fields["address"] = address;
    return fields;
}

constexpr const char* k_only_numbers =
    "Phone number must contain only numbers (dashes and spaces are allowed for formatting)";

TEST(CustomersCreate, PhoneRule) {
    struct Case {
        std::string phone;
        const char* stored_or_error;  // the stored phone, or the refusal
        bool accepted;
    };
    const Case cases[] = {
        {"1234567", "1234567", true},
        {"123456789012345", "123456789012345", true},
        {"123456", "Phone number must have at least 7 digits", false},
        {"1234567890123456", "Phone number cannot exceed 15 digits", false},
        {"123\t4567", k_only_numbers, false},
        {"123\u00A04567", k_only_numbers, false},
        {"\u00A0\u2003 7654321\u3000\t", "7654321", true},
        {" (021) 555.1234 ", "(021) 555.1234", true},
        {"+92 300 1234567", "+92 300 1234567", true},
        {"923001234567", "923001234567", true},
        {"-------", "Phone number must have at least 7 digits", false},
        {"ab", k_only_numbers, false},
        {"\u0661\u0662\u0663\u0664\u0665\u0666\u0667", k_only_numbers, false},
        {" \u2028 ", "Phone number is required", false},
    };
    // All cases share this database and accepted phones stay in it, so a new accepted case needs a
    // phone no earlier one has stored. "+92 300 1234567" and "923001234567" can both be stored
    // because their text differs.
    AppHarness harness;
    for (const Case& c : cases) {
        // Taken anew for each case, because every accepted phone before it has changed the
        // database.
        const auto before = testing::full_dump(harness.pool());
        const CommandResult result =
            harness.call("customers_create", {{"customer", customer("Ann", c.phone)}});
        if (c.accepted) {
            ASSERT_TRUE(result.ok) << c.phone << ": " << result.text;
            EXPECT_EQ(json::parse(result.text)["phone"], c.stored_or_error) << c.phone;
            EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM customers WHERE phone = ?1",
                                        {c.stored_or_error}),
                      1)
                << c.phone;
        } else {
            EXPECT_EQ(result.text, c.stored_or_error) << c.phone;
            EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.phone;
        }
    }
}

TEST(CustomersCreate, StoresTrimmedValuesAndAnswersWhatItStored) {
    struct Case {
        const char* label;
        json fields;   // added to a name and a phone
        json address;  // the answered and stored address
    };
    // A missing address and a null one are both stored as null, but a blank one is trimmed to an
    // empty string and stays distinct from null.
    const Case cases[] = {
        {"no address key", json::object(), nullptr},
        {"null address", {{"address", nullptr}}, nullptr},
        {"blank address", {{"address", " \u00A0 "}}, ""},
        {"padded address", {{"address", "\u2003 Main St 4 \t"}}, "Main St 4"},
    };
    AppHarness harness;
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own phone, 0300-0000000 and then 0300-0000001, so the
        // duplicate check does not refuse the later ones. It has already moved on when the stored
        // phone is compared, hence n - 1 there.
        json fields = customer("\u2003 Ann Lee \t", " 0300-000000" + std::to_string(n++) + " ");
        fields.update(c.fields);
        const json created = harness.ok("customers_create", {{"customer", fields}});
        const json stored = harness.ok("customers_get_by_id", {{"id", created["id"]}});
        // Comparing the whole object also fixes the set of keys: create answers these four,
        // without the status.
        EXPECT_EQ(created, json({{"id", stored["id"]},
                                 {"name", "Ann Lee"},
                                 {"phone", stored["phone"]},
                                 {"address", c.address}}))
            << c.label;
        EXPECT_EQ(stored["address"], c.address) << c.label;
        EXPECT_EQ(stored["phone"], "0300-000000" + std::to_string(n - 1)) << c.label;
        EXPECT_EQ(stored["status"], "active") << c.label;
    }
}

TEST(CustomersCreate, TheFirstFailingCheckIsReported) {
    AppHarness harness;
    // Both fields are bad here, a blank name and the phone "x", and the name is reported.
    EXPECT_EQ(harness.error("customers_create", {{"customer", customer(" \u00A0", "x")}}),
              "Customer name is required");
    // A missing key fails while the arguments are read, with a different message from a name that
    // is present but blank.
    EXPECT_EQ(harness.error("customers_create", {{"customer", {{"phone", "1234567"}}}}),
              "invalid args `customer` for command `customers_create`: missing field `name`");
    EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM customers"), 0);
}

// Ann holds "0300 1234567"; the duplicate check compares the trimmed text byte for byte.
TEST(Customers, DuplicatePhoneNamesTheOtherCustomer) {
    AppHarness harness;
    const std::int64_t ann =
        harness.ok("customers_create", {{"customer", customer("Ann", "0300 1234567")}})["id"];
    // The same digits without the space count as another phone, so Bob is accepted.
    const std::int64_t bob =
        harness.ok("customers_create", {{"customer", customer("Bob", "03001234567")}})["id"];
    const std::string taken = "A customer with phone number \"0300 1234567\" already exists (Ann)";
    const auto before = testing::full_dump(harness.pool());
    // The no-break space and the trailing blank are trimmed before the comparison, so this equals
    // Ann's number.
    EXPECT_EQ(
        harness.error("customers_create", {{"customer", customer("Cy", "\u00A00300 1234567 ")}}),
        taken);
    EXPECT_EQ(harness.error("customers_update",
                            {{"id", bob}, {"customer", customer("Bob", "0300 1234567")}}),
              taken);
    EXPECT_EQ(testing::full_dump(harness.pool()), before);

    // Ann keeps her own number: an update must not count the customer's own row as a duplicate.
    const json kept =
        harness.ok("customers_update",
                   {{"id", ann}, {"customer", customer(" Ann B ", "0300 1234567", " Flat 2 ")}});
    EXPECT_EQ(kept["name"], "Ann B");
    EXPECT_EQ(kept["address"], "Flat 2");
    EXPECT_EQ(kept["status"], "active");
    EXPECT_EQ(kept.size(), 7u);
}

TEST(CustomersUpdate, AnUnknownIdChangesNothingAndAnswersNull) {
    AppHarness harness;
    harness.ok("customers_create", {{"customer", customer("Ann", "1234567")}});
    const auto before = testing::full_dump(harness.pool());
    // The new phone is valid and free, so the null answer comes from the unknown id alone.
    EXPECT_EQ(harness.ok("customers_update", {{"id", 9}, {"customer", customer("Bob", "7654321")}}),
              json(nullptr));
    EXPECT_EQ(testing::full_dump(harness.pool()), before);
}

TEST(CustomersToggleStatus, FlipsActiveAndSendsAnyOtherStatusToActive) {
    AppHarness harness;
    harness.ok("customers_create", {{"customer", customer("Ann", "1234567")}});
    // Sets an old time first; otherwise a toggle within the same second as the create could leave
    // an equal timestamp and hide a missing update.
    testing::run_sql(harness, "UPDATE customers SET updated_at = '2000-01-01 00:00:00'");
    const json first = harness.ok("customers_toggle_status", {{"id", 1}});
    EXPECT_EQ(first["status"], "inactive");
    EXPECT_NE(first["updated_at"], "2000-01-01 00:00:00");
    EXPECT_EQ(harness.ok("customers_toggle_status", {{"id", 1}})["status"], "active");
    testing::run_sql(harness, "UPDATE customers SET status = 'paused'");
    EXPECT_EQ(harness.ok("customers_toggle_status", {{"id", 1}})["status"], "active");
    EXPECT_EQ(harness.ok("customers_toggle_status", {{"id", 2}}), json(nullptr));
}

// Customer 1 is the one being deleted; each case gives it a different history.
TEST(CustomersDelete, RefusesACustomerWithHistoryOrDebtAndKeepsEverything) {
    struct Case {
        const char* label;
        bool order;                      // one order of three lines for customer 1
        std::vector<const char*> setup;  // SQL run after it
        const char* error;               // "" when deleted
    };
    // The cases peel off one barrier at a time. Sales lines are counted first, by line and not by
    // order, so one order of three lines gives 3, and returning it does not lower the count. With
    // the lines gone, an unpaid credit order still refuses. With a paid order neither check
    // applies, and the foreign key stops the delete.
    const Case cases[] = {
        {"no history", false, {}, ""},
        {"three order lines",
         true,
         {},
         "Cannot delete customer with 3 sales record(s). Set to inactive instead."},
        {"returned order",
         true,
         {"UPDATE orders SET status = 'returned'"},
         "Cannot delete customer with 3 sales record(s). Set to inactive instead."},
        {"credit owed, lines gone",
         true,
         {"UPDATE orders SET payment_method = 'credit'", "DELETE FROM sales"},
         "Cannot delete customer with 1 unpaid credit order(s). Set to inactive instead."},
        {"paid order, lines gone", true, {"DELETE FROM sales"}, "FOREIGN KEY constraint failed"},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        harness.ok("customers_create", {{"customer", customer("Ann", "1234567")}});
        if (c.order) {
            const auto bread = testing::add_stocked_item(harness, "Bread", 0, 2, 10);
            // The first and third lines are identical, yet the expected count of 3 includes both.
            testing::place_order(
                harness,
                {order_line(bread, 1, 2), order_line(bread, 2, 2), order_line(bread, 1, 2)},
                {{"customer_id", 1}});
            // Runs only for cases that place an order; setup given to a case without one would be
            // ignored.
            for (const char* sql : c.setup) testing::run_sql(harness, sql);
        }
        const auto before = testing::full_dump(harness.pool());
        if (*c.error) {
            EXPECT_EQ(harness.error("customers_delete", {{"id", 1}}), c.error) << c.label;
            EXPECT_EQ(testing::full_dump(harness.pool()), before) << c.label;
        } else {
            EXPECT_EQ(harness.ok("customers_delete", {{"id", 1}}), json({{"success", true}}))
                << c.label;
            // Deleting an id that is already gone answers success as well.
            EXPECT_EQ(harness.ok("customers_delete", {{"id", 1}}), json({{"success", true}}))
                << c.label;
            EXPECT_EQ(testing::count_of(harness, "SELECT COUNT(*) FROM customers"), 0) << c.label;
        }
    }
}

}  // namespace
}  // namespace tillora
