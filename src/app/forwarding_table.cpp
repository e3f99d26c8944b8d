/*
 * Describes, row by row, how a client terminal turns a page command into an HTTP request to the
 * server. Small builders each produce one request shape, and two wrappers add special answer
 * handling or a fixed answer for an empty argument. build_table lists the rows, forwarding_table
 * keeps them for the life of the program, and find_forward_route looks them up by name through an
 * index that points into that list. The rows hold views of their texts, so names, paths and keys
 * have to be string literals or live equally long.
 */
#include "app/forwarding_table.h"

#include <unordered_map>

namespace tillora {
namespace {

using M = HttpMethod;
using B = BodySource;
using S = SpecialAnswer;

// Braces in a path name the argument that fills that place: with date 2024-05-01,
// orders_get_by_date asks for /api/orders/date/2024-05-01. Arguments that belong after the
// question mark go into `query`, which is empty for most callers.
ForwardRoute get(std::string_view command, std::string_view path, std::vector<QueryParam> query = {}) {
    return {command, ClientAction::forward, M::get, path, std::move(query)};
}
// Nothing but the path carries data: cash_delete with id 7 becomes a DELETE of /api/cash-flow/7.
ForwardRoute del(std::string_view command, std::string_view path) {
    return {command, ClientAction::forward, M::del, path};
}
// A request whose body is one argument, unchanged.
ForwardRoute send_arg(std::string_view command, M method, std::string_view path, std::string_view arg) {
    // No key is picked or renamed, unlike in send_record. For items_update the id goes into the
    // path and only `item` forms the body. The method is a parameter because both creating and
    // updating rows use this shape.
    return {command, ClientAction::forward, method, path, {}, B::argument, arg};
}
// Builds the body object from separate arguments. Each field gives the key to send first and the
// argument to read second: items_save_image sends the argument imageDataUrl under the key
// image_data_url. A third value, where given, changes how the field is treated, such as
// omit_when_absent for the userId of pin_verify.
ForwardRoute send_fields(std::string_view command, M method, std::string_view path, std::vector<BodyField> fields) {
    // Members are filled by position. The empty braces keep the places of the query and the single
    // argument, so a change to the member order of ForwardRoute has to be followed in every
    // builder here.
    return {command, ClientAction::forward, method, path, {}, B::fields, {}, std::move(fields)};
}
// Here the fields are read from inside one record argument, not from the command's own arguments.
// cash_update takes id for the path and sends only the five listed keys of `entry`; a new key in
// the record does not reach the server until it is added to the list.
ForwardRoute send_record(std::string_view command, M method, std::string_view path, std::string_view arg,
                         std::vector<BodyField> fields) {
    return {command, ClientAction::forward, method, path, {}, B::record_fields, arg, std::move(fields)};
}
// For commands whose path says everything but whose method is sent with a body:
// customers_toggle_status sends an empty JSON object to /api/customers/{id}/toggle-status.
ForwardRoute send_empty(std::string_view command, M method, std::string_view path) {
    return {command, ClientAction::forward, method, path, {}, B::empty_object};
}
// Wraps a finished row, so it combines with any builder. `answer_key` is given for the kinds that
// take one key out of the server's answer, such as hasAdmin for pin_has_admin or count for
// pins_get_count; the other kinds leave it empty.
ForwardRoute special(ForwardRoute route, S kind, std::string_view answer_key = {}) {
    route.special = kind;
    route.answer_key = answer_key;
    return route;
}
// Keeps an empty argument from producing a path that lacks its last part, such as
// /api/items/barcode/ with nothing after it. `answer` is JSON text and has to match what the page
// expects from that command: null for the single item lookup, [] for the search.
ForwardRoute unless_empty(ForwardRoute route, std::string_view arg, std::string_view answer) {
    route.empty_arg = arg;
    route.empty_answer = answer;
    return route;
}
// Sets no path or body. The row is still needed: a command without a row counts as one that always
// runs on this terminal, so removing a refusing row would make the command run locally on a
// client.
ForwardRoute refuse(std::string_view command) { return {command, ClientAction::refuse}; }

// Each pair is the query name followed by the argument name. These shared lists are globals built
// during start-up, and build_table copies them, so the table must not be requested from another
// file's static initializer, where they could still be empty.
const std::vector<QueryParam> k_range = {{"start", "start"}, {"end", "end"}};
// The server sees the same names, start and end, as with k_range; only the page's arguments
// differ. Picking the wrong list for a command would name arguments that it does not declare.
const std::vector<QueryParam> k_date_range = {{"start", "startDate"}, {"end", "endDate"}};
// Shared by the create and update rows, so a key added here is sent by both commands.
const std::vector<BodyField> k_cash_entry = {{"date", "date"}, {"type", "type"}, {"category", "category"},
                                             {"amount", "amount"}, {"description", "description"}};
const std::vector<BodyField> k_customer = {{"name", "name"}, {"phone", "phone"}, {"address", "address"}};
// Used by production_create only; production_update is refused.
const std::vector<BodyField> k_production = {{"item_id", "item_id"}, {"date", "date"}, {"quantity", "quantity"},
                                             {"notes", "notes"}};

// Rows are grouped by command family, and their order does not matter for lookup. Some commands
// share a path: reports_generate and reports_generate_pdf request the same data, and pin_change
// posts the old PIN to the same verify path as pin_verify, with the S:: kind telling them apart.
// Command names need not resemble their paths, as items_get_categories reads /api/categories.
std::vector<ForwardRoute> build_table() {
    return {
        // cash book
        send_record("cash_create", M::post, "/api/cash-flow", "entry", k_cash_entry),
        del("cash_delete", "/api/cash-flow/{id}"),
        get("cash_get_balance", "/api/cash-flow/balance"),
        get("cash_get_by_date", "/api/cash-flow/date/{date}"),
        get("cash_get_by_date_range", "/api/cash-flow/range", k_range),
        send_record("cash_update", M::put, "/api/cash-flow/{id}", "entry", k_cash_entry),
        // categories
        send_fields("categories_add", M::post, "/api/categories", {{"name", "name"}}),
        del("categories_delete", "/api/categories/{id}"),
        send_fields("categories_update", M::put, "/api/categories/{id}", {{"name", "name"}}),
        // credit
        get("credit_get_all_customers_with_credit", "/api/customers/with-credit"),
        get("credit_get_all_orders", "/api/credit/orders"),
        get("credit_get_customer_balance", "/api/customers/{customerId}/credit-balance"),
        get("credit_get_customer_orders", "/api/customers/{customerId}/credit-orders"),
        get("credit_get_summary", "/api/credit/summary"),
        get("credit_get_total_balance", "/api/credit/total-balance"),
        send_empty("credit_pay_full", M::post, "/api/credit/orders/{orderId}/pay-full"),
        send_fields("credit_pay_partial", M::post, "/api/credit/orders/{orderId}/pay-partial", {{"amount", "amount"}}),
        // customers
        send_record("customers_create", M::post, "/api/customers", "customer", k_customer),
        del("customers_delete", "/api/customers/{id}"),
        get("customers_get_active", "/api/customers/active"),
        get("customers_get_all", "/api/customers"),
        get("customers_get_all_with_stats", "/api/customers/with-stats"),
        get("customers_get_by_id", "/api/customers/{id}"),
        get("customers_get_order_count", "/api/customers/{id}/order-count"),
        get("customers_search", "/api/customers/search", {{"q", "query"}}),
        send_empty("customers_toggle_status", M::patch, "/api/customers/{id}/toggle-status"),
        send_record("customers_update", M::put, "/api/customers/{id}", "customer", k_customer),
        // dashboard
        get("dashboard_get_stats", "/api/dashboard/stats/{date}"),
        get("dashboard_get_weekly_trend", "/api/dashboard/weekly-trend"),
        // stock
        send_fields("inventory_adjust_stock", M::post, "/api/stock/{itemId}/adjust",
                    {{"quantity", "quantity"}, {"notes", "notes"}}),
        get("inventory_get_all", "/api/stock"),
        get("inventory_get_low_stock", "/api/stock/low"),
        // items
        send_arg("items_create", M::post, "/api/items", "item"),
        get("items_get_active", "/api/items/active"),
        get("items_get_all", "/api/items"),
        unless_empty(get("items_get_by_barcode", "/api/items/barcode/{barcode}"), "barcode", "null"),
        get("items_get_by_id", "/api/items/{id}"),
        get("items_get_categories", "/api/categories"),
        special(get("items_get_image", "/api/items/{itemId}/image"), S::text_key_or_null, "data_url"),
        send_fields("items_save_image", M::post, "/api/items/{itemId}/image", {{"image_data_url", "imageDataUrl"}}),
        unless_empty(get("items_search_by_barcode", "/api/items/search/barcode/{barcode}"), "barcode", "[]"),
        send_empty("items_toggle_status", M::patch, "/api/items/{id}/toggle-status"),
        send_arg("items_update", M::put, "/api/items/{id}", "item"),
        // orders
        send_arg("orders_create", M::post, "/api/orders", "orderData"),
        refuse("orders_delete"),
        get("orders_get_by_date", "/api/orders/date/{date}"),
        get("orders_get_by_date_range", "/api/orders/range", k_range),
        get("orders_get_by_id", "/api/orders/{id}"),
        get("orders_get_items", "/api/orders/{id}/items"),
        get("orders_get_with_items", "/api/orders/{id}/with-items"),
        refuse("orders_update_payment"),
        // PIN access
        special(send_fields("pin_change", M::post, "/api/pins/verify", {{"pinHash", "oldPin", FieldValue::pin_hash}}),
                S::pin_change),
        special(get("pin_has_admin", "/api/pins/has-admin"), S::boolean_key, "hasAdmin"),
        special(get("pin_is_enabled", "/api/pins/enabled"), S::boolean_key, "enabled"),
        special(send_fields("pin_verify", M::post, "/api/pins/verify",
                            {{"pinHash", "pin", FieldValue::pin_hash}, {"userId", "userId", FieldValue::omit_when_absent}}),
                S::pin_verify),
        // PIN users
        send_fields("pins_change_pin", M::post, "/api/pins/{id}/change-pin", {{"pinHash", "newPin", FieldValue::pin_hash}}),
        send_fields("pins_create", M::post, "/api/pins",
                    {{"name", "name"}, {"pinHash", "pin", FieldValue::pin_hash}, {"permissions", "permissions"},
                     {"createdBy", "createdBy"}}),
        del("pins_delete", "/api/pins/{id}"),
        get("pins_get_all", "/api/pins"),
        special(get("pins_get_by_id", "/api/pins/{id}"), S::permission_names),
        special(get("pins_get_count", "/api/pins/count"), S::integer_key, "count"),
        send_fields("pins_set_permissions", M::put, "/api/pins/{id}/permissions", {{"permissions", "permissions"}}),
        send_fields("pins_update", M::put, "/api/pins/{id}", {{"name", "name"}}),
        // production
        send_record("production_create", M::post, "/api/production", "entry", k_production),
        refuse("production_delete"),
        get("production_get_by_date", "/api/production/date/{date}"),
        get("production_get_by_date_range", "/api/production/range", k_range),
        refuse("production_update"),
        // reports
        special(get("reports_generate", "/api/reports/data/{date}"), S::report_data),
        special(get("reports_generate_pdf", "/api/reports/data/{date}"), S::report_data),
        special(get("reports_generate_range", "/api/reports/data/range", k_date_range), S::report_data),
        special(get("reports_generate_range_pdf", "/api/reports/data/range", k_date_range), S::report_data),
        // returns
        send_arg("returns_create", M::post, "/api/returns", "orderData"),
        get("returns_get_by_order_id", "/api/returns/order/{orderId}"),
        get("returns_get_returned_items", "/api/returns/order/{orderId}/returned-items"),
        get("returns_get_summary", "/api/returns/summary", k_date_range),
        get("returns_get_with_items", "/api/returns/{returnId}"),
        // sales
        send_arg("sales_create", M::post, "/api/sales", "entry"),
        refuse("sales_delete"),
        get("sales_get_by_date", "/api/sales/date/{date}"),
        get("sales_get_profit", "/api/sales/profit/{date}"),
        refuse("sales_update"),
        // settings
        get("settings_get", "/api/settings"),
        send_arg("settings_update", M::put, "/api/settings", "settings"),
        send_fields("settings_update_business_type", M::put, "/api/settings/business-type",
                    {{"businessType", "businessType"}}),
        send_fields("settings_update_language", M::put, "/api/settings/language", {{"language", "language"}}),
        send_fields("settings_update_receipt", M::put, "/api/settings/receipt",
                    {{"header", "header"}, {"footer", "footer"}, {"footerDescription", "footerDescription"}}),
        send_fields("settings_update_theme_color", M::put, "/api/settings/theme-color", {{"color", "color"}}),
        // taxes
        send_arg("taxes_create", M::post, "/api/taxes", "data"),
        del("taxes_delete", "/api/taxes/{id}"),
        get("taxes_get_all", "/api/taxes"),
        send_arg("taxes_update", M::put, "/api/taxes/{id}", "data"),
    };
}

}  // namespace

const std::vector<ForwardRoute>& forwarding_table() {
    // Built on the first call, once even if threads race for it, and constant afterwards. That is
    // what makes it valid to hand out pointers to its rows.
    static const std::vector<ForwardRoute> table = build_table();
    return table;
}

// Returns a pointer into the static table, so callers may keep it, as the dispatcher does across
// threads. Names match exactly, including case.
const ForwardRoute* find_forward_route(std::string_view command) {
    static const auto index = [] {
        std::unordered_map<std::string_view, const ForwardRoute*> map;
        // Binding by reference matters: a copy of the row would leave the map pointing at a loop
        // variable. If a command had two rows, emplace would keep the first.
        for (const ForwardRoute& route : forwarding_table()) map.emplace(route.command, &route);
        return map;
    }();
    auto found = index.find(command);
    return found == index.end() ? nullptr : found->second;
}

}  // namespace tillora
