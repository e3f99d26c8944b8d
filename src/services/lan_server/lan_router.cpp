/*
 * Decides which handler gets a request, from its method and raw path alone. The table is split
 * once into distinct paths, each with pointers to its entries; a request's path is split the same
 * way and compared with each of them, and the fit with the leftmost literals is kept. Only then is
 * the method looked up, and after it the captured segments are decoded, so a wrong method is told
 * before an unreadable segment. The split paths and the pointers refer into the table, which has
 * to stay in place.
 */
#include "services/lan_server/lan_router.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "services/lan_server/routes/cash_flow_routes.h"
#include "services/lan_server/routes/category_routes.h"
#include "services/lan_server/routes/credit_routes.h"
#include "services/lan_server/routes/customer_credit_routes.h"
#include "services/lan_server/routes/customer_routes.h"
#include "services/lan_server/routes/data_version_routes.h"
#include "services/lan_server/routes/day_figure_routes.h"
#include "services/lan_server/routes/health_routes.h"
#include "services/lan_server/routes/item_image_routes.h"
#include "services/lan_server/routes/item_routes.h"
#include "services/lan_server/routes/onboarding_routes.h"
#include "services/lan_server/routes/order_change_routes.h"
#include "services/lan_server/routes/order_read_routes.h"
#include "services/lan_server/routes/order_routes.h"
#include "services/lan_server/routes/pin_routes.h"
#include "services/lan_server/routes/pin_user_routes.h"
#include "services/lan_server/routes/production_routes.h"
#include "services/lan_server/routes/report_routes.h"
#include "services/lan_server/routes/return_read_routes.h"
#include "services/lan_server/routes/return_routes.h"
#include "services/lan_server/routes/sale_read_routes.h"
#include "services/lan_server/routes/sale_routes.h"
#include "services/lan_server/routes/settings_routes.h"
#include "services/lan_server/routes/single_pin_routes.h"
#include "services/lan_server/routes/stock_routes.h"
#include "services/lan_server/routes/tax_routes.h"
#include "util/percent_encode.h"

namespace tillora {
namespace {

// Cuts at each slash after the leading one and keeps empty pieces: "/api/items" gives two
// segments, "/api/items/" a third, empty one, and "/" a single empty one. The pieces are views
// into the given path, which must outlive them.
std::vector<std::string_view> split_segments(std::string_view path) {
    std::vector<std::string_view> segments;
    // No segments at all is a length that no table path has, as each begins with a slash, so such
    // a request ends as no_path.
    if (path.empty() || path.front() != '/') return segments;
    size_t start = 1;
    while (true) {
        const size_t slash = path.find('/', start);
        segments.push_back(
            path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

// Asked of table segments only; a request's segment that happens to look like {id} is plain text.
// At least one character must stand between the braces, so "{}" counts as a literal.
bool is_capture(std::string_view segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// Whether two table paths match the same requests: the same literals, captures at the same
// places whatever their names.
bool same_shape(const std::vector<std::string_view>& left,
                const std::vector<std::string_view>& right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](std::string_view a, std::string_view b) {
                          // A literal against a capture is no match: /api/stock/low and
                          // /api/stock/{id} stay two paths, while {id} and {date} at the same
                          // place count as equal.
                          return a == b || (is_capture(a) && is_capture(b));
                      });
}

// Whether the table path fits the request's segments; `literal_mask` marks, from the first segment
// on, where the table path has a literal, so that the most literal fit can win.
bool fits(const std::vector<std::string_view>& path, const std::vector<std::string_view>& segments,
          std::vector<bool>& literal_mask) {
    if (path.size() != segments.size()) return false;
    // The caller reuses one vector for all paths, so the marks of the last one tried are cleared
    // first. After a false return the mask may be partly filled and means nothing.
    literal_mask.assign(segments.size(), false);
    for (size_t i = 0; i < segments.size(); ++i) {
        // A capture takes whatever stands here, an empty segment too: "/api/items/" fits
        // /api/items/{id} and not /api/items.
        if (is_capture(path[i])) continue;
        // Literals are compared byte for byte with the undecoded segment, so another case or a
        // percent-encoded letter in a literal's place is no fit.
        if (path[i] != segments[i]) return false;
        literal_mask[i] = true;
    }
    return true;
}

}  // namespace

// The columns follow the field order of LanRouteEntry, so an entry with its own body limit has to
// write out its access first, as the picture upload does. Handlers get the captures by position
// and not by name, so one listed under several paths, such as stock_adjust_route, needs its
// captures in the same order in each.
const std::vector<LanRouteEntry>& lan_route_table() {
    // Built on the first call and kept until the program ends, which lets the router hold pointers
    // to the entries. The order of the rows does not decide between paths, but it sets the order
    // of the methods in RouteMatch::allow.
    static const std::vector<LanRouteEntry> table = {
        {"GET", "/health", health_route, RouteAccess::anyone},
        {"GET", "/api/health", health_route, RouteAccess::anyone},
        {"GET", "/api/info", server_info_route},
        {"GET", "/api/server-info", server_info_route},
        {"GET", "/api/taxes", taxes_get_route},
        {"POST", "/api/taxes", taxes_post_route},
        {"PUT", "/api/taxes/{id}", taxes_put_route},
        {"DELETE", "/api/taxes/{id}", taxes_delete_route},
        {"GET", "/api/settings", settings_get_route},
        {"PUT", "/api/settings", settings_put_route},
        {"PUT", "/api/settings/business-type", settings_business_type_route},
        {"PUT", "/api/settings/theme-color", settings_theme_color_route},
        {"PUT", "/api/settings/language", settings_language_route},
        {"PUT", "/api/settings/receipt", settings_receipt_route},
        {"GET", "/api/settings/credit-enabled", credit_enabled_get_route},
        {"PUT", "/api/settings/credit-enabled", credit_enabled_put_route},
        {"GET", "/api/settings/production-enabled", production_enabled_route},
        {"GET", "/api/items", items_get_route},
        {"POST", "/api/items", items_post_route},
        {"GET", "/api/items/active", items_active_route},
        {"GET", "/api/items/window", items_window_route},
        {"GET", "/api/items/counts", items_counts_route},
        {"GET", "/api/items/barcode/{barcode}", item_by_barcode_route},
        {"GET", "/api/items/search/barcode/{barcode}", items_search_barcode_route},
        {"GET", "/api/items/date/{date}", items_by_date_route},
        {"PATCH", "/api/items/{id}/toggle-status", item_toggle_route},
        {"PATCH", "/api/items/{id}/stock", stock_adjust_route},
        {"GET", "/api/items/{id}/image", item_image_get_route},
        {"POST", "/api/items/{id}/image", item_image_post_route, RouteAccess::paired,
         k_max_picture_body_bytes},
        {"GET", "/api/items/{id}", item_get_route},
        {"PUT", "/api/items/{id}", item_put_route},
        {"DELETE", "/api/items/{id}", item_toggle_route},
        {"GET", "/api/categories", categories_get_route},
        {"POST", "/api/categories", categories_post_route},
        {"PUT", "/api/categories/{id}", category_put_route},
        {"DELETE", "/api/categories/{id}", category_delete_route},
        {"GET", "/api/customers", customers_get_route},
        {"POST", "/api/customers", customers_post_route},
        {"GET", "/api/customers/active", customers_active_route},
        {"GET", "/api/customers/with-stats", customers_with_stats_route},
        {"GET", "/api/customers/with-credit", customers_with_credit_route},
        {"GET", "/api/customers/search", customers_search_route},
        {"GET", "/api/customers/date/{date}", customers_by_date_route},
        {"GET", "/api/customers/{id}/credit-balance", customer_credit_balance_route},
        {"GET", "/api/customers/{id}/credit-orders", customer_credit_orders_route},
        {"GET", "/api/customers/{id}/order-count", customer_order_count_route},
        {"PATCH", "/api/customers/{id}/toggle-status", customer_toggle_route},
        {"GET", "/api/customers/{id}", customer_get_route},
        {"PUT", "/api/customers/{id}", customer_put_route},
        {"DELETE", "/api/customers/{id}", customer_delete_route},
        {"POST", "/api/production", production_post_route},
        {"GET", "/api/production/range", production_range_route},
        {"GET", "/api/production/date/{date}", production_by_date_route},
        {"PUT", "/api/production/{id}", production_put_route},
        {"DELETE", "/api/production/{id}", production_delete_route},
        {"POST", "/api/sales", sales_post_route},
        {"GET", "/api/sales/last-id", sales_last_id_route},
        {"GET", "/api/sales/range", sales_range_route},
        {"GET", "/api/sales/date/{date}", sales_by_date_route},
        {"GET", "/api/sales/profit/{date}", day_profit_route},
        {"GET", "/api/sales/figures", sales_figures_route},
        {"GET", "/api/sales/{id}", sale_get_route},
        {"PUT", "/api/sales/{id}", sale_put_route},
        {"DELETE", "/api/sales/{id}", sale_delete_route},
        {"POST", "/api/orders", orders_post_route},
        {"GET", "/api/orders/range", orders_range_route},
        {"GET", "/api/orders/date/{date}", orders_by_date_route},
        {"GET", "/api/orders/stats/{date}", orders_stats_route},
        {"GET", "/api/orders/{id}/items", order_items_route},
        {"GET", "/api/orders/{id}/with-items", order_with_items_route},
        {"PATCH", "/api/orders/{id}/payment", order_payment_route},
        {"GET", "/api/orders/{id}", order_get_route},
        {"GET", "/api/order-keys/{key}", order_key_route},
        {"DELETE", "/api/orders/{id}", order_delete_route},
        {"POST", "/api/cashflow", cash_flow_post_route},
        {"POST", "/api/cash-flow", cash_flow_post_route},
        {"GET", "/api/cash-flow/balance", cash_flow_balance_route},
        {"GET", "/api/cash-flow/range", cash_flow_range_route},
        {"GET", "/api/cash-flow/date/{date}", cash_flow_by_date_route},
        {"PUT", "/api/cash-flow/{id}", cash_flow_put_route},
        {"DELETE", "/api/cash-flow/{id}", cash_flow_delete_route},
        {"GET", "/api/stock", stock_get_route},
        {"GET", "/api/stock/low", stock_low_route},
        {"GET", "/api/stock/figures", stock_figures_route},
        {"GET", "/api/stock/low/head/{limit}", stock_low_head_route},
        {"POST", "/api/stock/{id}/adjust", stock_adjust_route},
        {"GET", "/api/stock/{id}", stock_item_route},
        {"GET", "/api/data/versions", data_versions_route},
        {"GET", "/api/dashboard/weekly-trend", weekly_trend_route},
        {"GET", "/api/dashboard/stats/{date}", day_figures_route},
        {"GET", "/api/daily-summary/{date}", day_figures_route},
        {"POST", "/api/returns", returns_post_route},
        {"POST", "/api/returns/preview", returns_preview_route},
        {"GET", "/api/returns/report", returns_in_range_route},
        {"GET", "/api/returns/range", returns_in_range_route},
        {"GET", "/api/returns/summary", return_summary_route},
        {"GET", "/api/returns/order-status/{id}", return_order_status_route},
        {"GET", "/api/returns/order/{id}/returned-items", returned_items_route},
        {"GET", "/api/returns/order/{id}", returns_of_order_route},
        {"GET", "/api/returns/{id}", return_get_route},
        {"GET", "/api/credit/total-balance", credit_total_balance_route},
        {"GET", "/api/credit/summary", credit_summary_route},
        {"GET", "/api/credit/orders", credit_orders_route},
        {"POST", "/api/credit/orders/{id}/pay-full", credit_pay_full_route},
        {"POST", "/api/credit/orders/{id}/pay-partial", credit_pay_partial_route},
        {"GET", "/api/auth/pin-enabled", single_pin_enabled_route},
        {"GET", "/api/auth/pin-hash", single_pin_hash_route},
        {"POST", "/api/auth/set-pin", single_pin_set_route},
        {"POST", "/api/auth/disable-pin", single_pin_disable_route},
        {"GET", "/api/pins", pins_get_route},
        {"POST", "/api/pins", pins_post_route},
        {"GET", "/api/pins/enabled", pins_enabled_route},
        {"GET", "/api/pins/has-admin", pins_has_admin_route},
        {"POST", "/api/pins/verify", pins_verify_route},
        {"GET", "/api/pins/permissions", pins_permissions_route},
        {"GET", "/api/pins/count", pins_count_route},
        {"POST", "/api/pins/hash-exists", pins_hash_exists_route},
        {"POST", "/api/pins/admin", pins_admin_route},
        {"POST", "/api/pins/{id}/change-pin", pin_change_route},
        {"PUT", "/api/pins/{id}/permissions", pin_permissions_route},
        {"POST", "/api/pins/{id}/deactivate", pin_deactivate_route},
        {"POST", "/api/pins/{id}/activate", pin_activate_route},
        {"GET", "/api/pins/{id}", pin_get_route},
        {"PUT", "/api/pins/{id}", pin_rename_route},
        {"DELETE", "/api/pins/{id}", pin_delete_route},
        {"GET", "/api/onboarding/completed", onboarding_completed_route},
        {"POST", "/api/onboarding/complete", onboarding_complete_route},
        {"POST", "/api/onboarding/reset", onboarding_reset_route},
        {"GET", "/api/reports/last-date", report_last_date_route},
        {"GET", "/api/reports/history", report_history_route},
        {"GET", "/api/reports/data/range", report_range_data_route},
        {"GET", "/api/reports/data/{date}", report_day_data_route},
    };
    return table;
}

// Groups the entries by the shape of their path, so that one path collects all its methods and
// match() can tell a wrong method from an unknown path. The scan of the earlier paths for each
// entry is paid once per router, not per request.
LanRouter::LanRouter(const std::vector<LanRouteEntry>& table) {
    for (const LanRouteEntry& entry : table) {
        std::vector<std::string_view> segments = split_segments(entry.path);
        auto same = std::find_if(m_paths.begin(), m_paths.end(), [&](const RoutePath& path) {
            return same_shape(path.segments, segments);
        });
        if (same == m_paths.end()) {
            m_paths.push_back({std::move(segments), {}});
            // push_back may move the vector's storage, so the iterator found above no longer
            // serves and the new last path is taken afresh.
            same = std::prev(m_paths.end());
        }
        for (const LanRouteEntry* earlier : same->methods) {
            if (earlier->method != entry.method) continue;
            // The earlier spelling is named only when it differs: a GET of /api/items/{key} after
            // one of /api/items/{id} adds "(first as /api/items/{id})", since the two clash though
            // their texts are not equal.
            const std::string first =
                earlier->path == entry.path ? "" : fmt::format(" (first as {})", earlier->path);
            throw std::logic_error(fmt::format("The LAN route {} {} is registered twice{}",
                                               entry.method, entry.path, first));
        }
        // The loop variable is a reference, so this is the address of the table's own element;
        // with a copy there the pointer would dangle after each turn.
        same->methods.push_back(&entry);
    }
}

const LanRouter& lan_router() {
    // Built once even when several threads ask first; if the construction throws, the next call
    // tries again. The table is complete before the router is, so at exit it is destroyed after
    // it.
    static const LanRouter router(lan_route_table());
    return router;
}

// Picks the path first and the method second. PUT /api/items/active therefore gives no_method with
// allow "GET", although /api/items/{id} has a PUT: the more literal path wins and is not given up
// for the method it lacks.
RouteMatch LanRouter::match(std::string_view method, std::string_view raw_path) const {
    RouteMatch match;
    // Splitting comes before decoding, so an encoded slash stays inside its segment:
    // /api/items/barcode/12%2F34 has four segments and captures "12/34".
    const std::vector<std::string_view> segments = split_segments(raw_path);
    const RoutePath* best = nullptr;
    std::vector<bool> best_mask;
    std::vector<bool> mask;
    for (const RoutePath& path : m_paths) {
        // The masks have one length and compare from the left, true above false.
        // /api/orders/date/items fits /api/orders/{id}/items with 1,1,0,1 and
        // /api/orders/date/{date} with 1,1,1,0, so the second wins and captures "items". Two
        // fitting paths cannot tie: equal masks would mean the same shape, which the constructor
        // has merged into one path.
        if (fits(path.segments, segments, mask) && (!best || mask > best_mask)) {
            best = &path;
            best_mask = mask;
        }
    }
    if (!best) return match;
    // HEAD is looked up as GET but is not added to allow: on /api/taxes/{id}, which has no GET, it
    // gives no_method with "PUT,DELETE".
    const std::string_view wanted = method == "HEAD" ? std::string_view("GET") : method;
    // The loop goes on after a hit, since allow lists all the path's methods and is filled for a
    // found route too. At most one entry can match, because the constructor refuses a repeated
    // method.
    for (const LanRouteEntry* entry : best->methods) {
        if (!match.allow.empty()) match.allow += ",";
        match.allow += entry->method;
        if (entry->method == wanted) match.route = entry;
    }
    if (!match.route) {
        match.outcome = RouteMatch::Outcome::no_method;
        return match;
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!is_capture(best->segments[i])) continue;
        // Only captured segments are decoded; a malformed escape in a literal's place has already
        // failed to fit.
        std::optional<std::string> decoded = percent_decode(segments[i]);
        if (!decoded) {
            // The route is set by now and captures may hold earlier segments, so a caller has to
            // go by the outcome and not by a non-null route.
            match.outcome = RouteMatch::Outcome::bad_segment;
            return match;
        }
        match.captures.push_back(std::move(*decoded));
    }
    match.outcome = RouteMatch::Outcome::found;
    return match;
}

}  // namespace tillora
