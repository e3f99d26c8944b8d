/*
 * Holds the table of commands and the HTTP requests they must turn into, and the check that
 * compares the two. A test takes rows from forwarding_cases(), or a family of them through
 * forwarding_cases_of(), dispatches each row's command with its args, and hands the request that
 * the fake server recorded to expect_request(). The rows describe only what is sent, not the
 * answer. Many carry values that are blank, negative or of the wrong type and expect them in the
 * request as given, so a check or clean-up added before forwarding shows up as a mismatch.
 */
#include "support/forwarding_cases.h"

#include <gtest/gtest.h>

#include "util/pin_hash.h"

namespace tillora::testing {

// Each row reads command, arguments, method, target, body. The last field has three forms that
// must not be mixed up: {} leaves the optional empty and means that no body is sent,
// json::object() means that the body is an empty JSON object, and json(nullptr) means that the
// body is the JSON text null. So categories_delete expects no bytes at all, while pins_activate,
// which has nothing to say either, still expects an object.
const std::vector<ForwardingCase>& forwarding_cases() {
    // Built by the first call and then kept for the whole run, so the PINs are hashed once and the
    // returned reference stays valid.
    static const std::vector<ForwardingCase> cases = [] {
        // The name is only blanks and the cost is a string, not a number. The items_create and
        // items_update rows use this same object as argument and as expected body, so trimming the
        // name or turning "12.5" into 12.5 on the way would fail them.
        const json item = {{"name", "  "}, {"cost_price", "12.5"}};
        // "maybe" is no boolean; both tax rows that send it expect it back unchanged in the body.
        const json tax = {{"name", "GST"}, {"enabled", "maybe"}};
        // Carts and records the local checks would refuse go to the server unexamined.
        const json cart = {{"items", "not a list"}};
        // Here the items are a string where a list belongs, and returns_create must still pass the
        // object on whole.
        const json return_data = {{"items", "unchecked"}};
        // Expected bodies carry this hash where the arguments carry the plain PIN: {"pin":
        // "97531"} becomes {"pinHash": hash}. As hash_pin() computes it here too, these rows would
        // follow a change of the hash. The pins_change_pin row for id 2 spells its expected hash
        // out as a literal, so that row would fail instead.
        const std::string hash = hash_pin("97531");
        // The hash of the new PIN, expected by the pins_change_pin row for id 3. The pin_change
        // row has the same new PIN in its arguments but expects a verify request with the old
        // PIN's hash alone.
        const std::string other = hash_pin("86420");
        // Path and query values are percent-encoded: the barcode 12/34?x#% becomes
        // 12%2F34%3Fx%23%25, so its slash does not split the path, and the end date "2026 03"
        // becomes 2026%2003. Some bodies are reshaped: imageDataUrl is sent as image_data_url, a
        // missing note or address is sent as null, and fields outside the expected set, such as
        // cost in production_create or extra in customers_create, are dropped. The production
        // entry given as the array [7, "2024-05-01", 2.5, "dawn"] is read by position as item_id,
        // date, quantity and notes. A command may have several rows.
        return std::vector<ForwardingCase>{
            // catalogue
            {"items_get_all", json::object(), "GET", "/api/items", {}},
            {"items_get_active", json::object(), "GET", "/api/items/active", {}},
            {"items_get_by_id", {{"id", 42}}, "GET", "/api/items/42", {}},
            {"items_get_by_barcode",
             {{"barcode", "12/34?x#%"}},
             "GET",
             "/api/items/barcode/12%2F34%3Fx%23%25",
             {}},
            {"items_search_by_barcode",
             {{"barcode", "200"}},
             "GET",
             "/api/items/search/barcode/200",
             {}},
            {"items_create", {{"item", item}}, "POST", "/api/items", item},
            {"items_create",
             {{"item", {{"name", "Bun"}, {"selling_price", 3}}}},
             "POST",
             "/api/items",
             json{{"name", "Bun"}, {"selling_price", 3}}},
            {"items_update", {{"id", 7}, {"item", item}}, "PUT", "/api/items/7", item},
            {"items_toggle_status",
             {{"id", 7}},
             "PATCH",
             "/api/items/7/toggle-status",
             json::object()},
            {"items_get_categories", json::object(), "GET", "/api/categories", {}},
            {"items_save_image",
             {{"itemId", 4}, {"imageDataUrl", "not a data URL"}},
             "POST",
             "/api/items/4/image",
             json{{"image_data_url", "not a data URL"}}},
            {"items_save_image",
             {{"itemId", 4}, {"imageDataUrl", nullptr}},
             "POST",
             "/api/items/4/image",
             json{{"image_data_url", nullptr}}},
            {"categories_add",
             {{"name", "  drinks "}},
             "POST",
             "/api/categories",
             json{{"name", "  drinks "}}},
            {"categories_update",
             {{"id", 3}, {"name", ""}},
             "PUT",
             "/api/categories/3",
             json{{"name", ""}}},
            {"categories_delete", {{"id", 3}}, "DELETE", "/api/categories/3", {}},
            {"inventory_get_all", json::object(), "GET", "/api/stock", {}},
            {"inventory_get_low_stock", json::object(), "GET", "/api/stock/low", {}},
            {"inventory_adjust_stock",
             {{"itemId", 7}, {"quantity", -2}},
             "POST",
             "/api/stock/7/adjust",
             json{{"quantity", -2}, {"notes", nullptr}}},
            {"inventory_adjust_stock",
             {{"itemId", 2}, {"quantity", -1.5}},
             "POST",
             "/api/stock/2/adjust",
             json{{"quantity", -1.5}, {"notes", nullptr}}},
            {"production_create",
             {{"entry", {{"item_id", 7}, {"date", ""}, {"quantity", 0}, {"cost", 1}}}},
             "POST",
             "/api/production",
             json{{"item_id", 7}, {"date", ""}, {"quantity", 0}, {"notes", nullptr}}},
            {"production_create",
             {{"entry", json::array({7, "2024-05-01", 2.5, "dawn"})}},
             "POST",
             "/api/production",
             json{{"date", "2024-05-01"}, {"item_id", 7}, {"notes", "dawn"}, {"quantity", 2.5}}},
            {"production_get_by_date",
             {{"date", "2026-03-01"}},
             "GET",
             "/api/production/date/2026-03-01",
             {}},
            {"production_get_by_date_range",
             {{"start", "2026-03-01"}, {"end", "2026 03"}},
             "GET",
             "/api/production/range?start=2026-03-01&end=2026%2003",
             {}},
            {"taxes_get_all", json::object(), "GET", "/api/taxes", {}},
            {"taxes_create", {{"data", tax}}, "POST", "/api/taxes", tax},
            {"taxes_update", {{"id", 2}, {"data", tax}}, "PUT", "/api/taxes/2", tax},
            {"taxes_delete", {{"id", 2}}, "DELETE", "/api/taxes/2", {}},
            // orders and sales
            {"orders_create", {{"orderData", cart}}, "POST", "/api/orders", cart},
            {"orders_get_by_date",
             {{"date", "2026-03-01"}},
             "GET",
             "/api/orders/date/2026-03-01",
             {}},
            {"orders_get_by_date_range",
             {{"start", "2026-03-01"}, {"end", "2026-03-31"}},
             "GET",
             "/api/orders/range?start=2026-03-01&end=2026-03-31",
             {}},
            {"orders_get_items", {{"id", 4}}, "GET", "/api/orders/4/items", {}},
            {"orders_get_by_id", {{"id", 4}}, "GET", "/api/orders/4", {}},
            {"orders_get_with_items", {{"id", 4}}, "GET", "/api/orders/4/with-items", {}},
            {"sales_create",
             {{"entry", {{"quantity", -1}}}},
             "POST",
             "/api/sales",
             json{{"quantity", -1}}},
            {"sales_get_by_date",
             {{"date", "2026-03-01"}},
             "GET",
             "/api/sales/date/2026-03-01",
             {}},
            {"sales_get_profit",
             {{"date", "2026-03-01"}},
             "GET",
             "/api/sales/profit/2026-03-01",
             {}},
            // returns
            {"returns_create", {{"orderData", return_data}}, "POST", "/api/returns", return_data},
            {"returns_get_by_order_id", {{"orderId", 4}}, "GET", "/api/returns/order/4", {}},
            {"returns_get_returned_items",
             {{"orderId", 4}},
             "GET",
             "/api/returns/order/4/returned-items",
             {}},
            {"returns_get_with_items", {{"returnId", 5}}, "GET", "/api/returns/5", {}},
            {"returns_get_summary",
             {{"startDate", "2026-03-01"}, {"endDate", "2026-03-31"}},
             "GET",
             "/api/returns/summary?start=2026-03-01&end=2026-03-31",
             {}},
            {"returns_get_summary",
             {{"startDate", "2024-01-01"}, {"endDate", "2024 02"}},
             "GET",
             "/api/returns/summary?start=2024-01-01&end=2024%2002",
             {}},
            {"returns_get_by_date_range",
             {{"startDate", "2026-03-01"}, {"endDate", "2026-03-31"}},
             "GET",
             "/api/returns/range?start=2026-03-01&end=2026-03-31",
             {}},
            // customers, credit and the cash book
            {"customers_search",
             {{"query", "a b&c#d?e/f"}},
             "GET",
             "/api/customers/search?q=a%20b%26c%23d%3Fe%2Ff",
             {}},
            {"customers_create",
             {{"customer", {{"name", " Ann "}, {"phone", "0300"}, {"extra", 1}}}},
             "POST",
             "/api/customers",
             json{{"address", nullptr}, {"name", " Ann "}, {"phone", "0300"}}},
            {"credit_pay_full",
             {{"orderId", 9}},
             "POST",
             "/api/credit/orders/9/pay-full",
             json::object()},
            {"credit_pay_partial",
             {{"orderId", 9}, {"amount", 12.5}},
             "POST",
             "/api/credit/orders/9/pay-partial",
             json{{"amount", 12.5}}},
            {"cash_get_by_date_range",
             {{"start", "2024-01-01"}, {"end", "2024-01-31"}},
             "GET",
             "/api/cash-flow/range?start=2024-01-01&end=2024-01-31",
             {}},
            {"cash_delete", {{"id", 3}}, "DELETE", "/api/cash-flow/3", {}},
            // dashboard
            {"dashboard_get_stats",
             {{"date", "2026-03-01"}},
             "GET",
             "/api/dashboard/stats/2026-03-01",
             {}},
            {"dashboard_get_weekly_trend",
             json::object(),
             "GET",
             "/api/dashboard/weekly-trend",
             {}},
            // settings and PINs: only hashes leave this terminal
            {"pin_verify", {{"pin", "97531"}}, "POST", "/api/pins/verify", json{{"pinHash", hash}}},
            {"pin_verify",
             {{"pin", "97531"}, {"userId", 3}},
             "POST",
             "/api/pins/verify",
             json{{"pinHash", hash}, {"userId", 3}}},
            {"pin_change",
             {{"oldPin", "97531"}, {"newPin", "86420"}},
             "POST",
             "/api/pins/verify",
             json{{"pinHash", hash}}},
            {"pins_change_pin",
             {{"id", 3}, {"newPin", "86420"}},
             "POST",
             "/api/pins/3/change-pin",
             json{{"pinHash", other}}},
            {"pins_change_pin",
             {{"id", 2}, {"newPin", "4321"}},
             "POST",
             "/api/pins/2/change-pin",
             json{{"pinHash", "fe2592b42a727e977f055947385b709cc82b16b9a87f88c6abf3900d65d0cdc3"}}},
            {"pins_create",
             {{"name", "A"}, {"pin", "97531"}, {"permissions", {"sales"}}},
             "POST",
             "/api/pins",
             json{{"name", "A"},
                  {"pinHash", hash},
                  {"permissions", {"sales"}},
                  {"createdBy", nullptr}}},
            {"pins_activate", {{"id", 3}}, "POST", "/api/pins/3/activate", json::object()},
            {"pins_deactivate", {{"id", 3}}, "POST", "/api/pins/3/deactivate", json::object()},
            {"pin_is_enabled", json::object(), "GET", "/api/pins/enabled", {}},
            {"settings_get", json::object(), "GET", "/api/settings", {}},
            {"settings_update",
             {{"settings", {{"credit_enabled", "maybe"}}}},
             "PUT",
             "/api/settings",
             json{{"credit_enabled", "maybe"}}},
            {"settings_update", {{"settings", nullptr}}, "PUT", "/api/settings", json(nullptr)},
            {"settings_update_language",
             {{"language", "EN"}},
             "PUT",
             "/api/settings/language",
             json{{"language", "EN"}}},
            {"settings_update_receipt",
             {{"header", "H"}, {"footer", "F"}},
             "PUT",
             "/api/settings/receipt",
             json{{"header", "H"}, {"footer", "F"}, {"footerDescription", nullptr}}},
        };
    }();
    return cases;
}

// Matches plain leading text, so the underscore matters: "pin_" takes pin_verify, pin_change and
// pin_is_enabled, "pins_" takes pins_create and its siblings, and "pin" takes both groups. The
// rows are copies, which a test may change without touching the shared table.
std::vector<ForwardingCase> forwarding_cases_of(std::initializer_list<std::string_view> prefixes) {
    std::vector<ForwardingCase> chosen;
    for (const ForwardingCase& c : forwarding_cases()) {
        for (std::string_view prefix : prefixes) {
            if (std::string_view(c.command).starts_with(prefix)) {
                chosen.push_back(c);
                // One match is enough; without this, overlapping prefixes such as "pin" and
                // "pins_" would add the same row twice.
                break;
            }
        }
    }
    // Empty when no prefix matches, in which case a test that loops over the result checks
    // nothing.
    return chosen;
}

// Uses EXPECT rather than ASSERT, so one call reports a wrong method, target and body together and
// the caller goes on to its next row.
void expect_request(const RecordedRequest& request, const ForwardingCase& c) {
    EXPECT_EQ(request.method, c.method) << c.command;
    // Compared as text, not decoded: the order of the query parameters and the case of the hex
    // digits count, so %2f would not match %2F.
    EXPECT_EQ(request.target, c.target) << c.command;
    if (c.body) {
        // Parsing without exceptions turns malformed text into a discarded value, which equals no
        // expected body. The check then fails and prints the raw text instead of throwing out of
        // the test. Comparing parsed values also keeps the spacing of the text from mattering.
        EXPECT_EQ(json::parse(request.body, nullptr, false), *c.body)
            << c.command << ": " << request.body;
    } else {
        // Even an empty object would fail here, since {} is two bytes of body.
        EXPECT_EQ(request.body, "") << c.command;
    }
}

}  // namespace tillora::testing
