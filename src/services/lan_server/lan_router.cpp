#include "services/lan_server/lan_router.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "services/lan_server/routes/health_routes.h"
#include "util/percent_encode.h"

namespace tillora {
namespace {

// The families whose routes are not built yet answer 501 through this one handler; building a
// family replaces it in that family's rows.
constexpr LanHandler k_not_built = not_implemented;

std::vector<std::string_view> split_segments(std::string_view path) {
    std::vector<std::string_view> segments;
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

bool is_capture(std::string_view segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// One path of the table with its methods, split once.
struct RoutePath {
    std::vector<std::string_view> segments;
    std::vector<const LanRouteEntry*> methods;
};

std::vector<RoutePath> build_paths() {
    std::vector<RoutePath> paths;
    for (const LanRouteEntry& entry : lan_route_table()) {
        auto same = std::find_if(paths.begin(), paths.end(), [&](const RoutePath& path) {
            return path.methods.front()->path == entry.path;
        });
        if (same == paths.end()) {
            paths.push_back({split_segments(entry.path), {}});
            same = std::prev(paths.end());
        }
        same->methods.push_back(&entry);
    }
    return paths;
}

const std::vector<RoutePath>& route_paths() {
    static const std::vector<RoutePath> paths = build_paths();
    return paths;
}

// Whether the table path fits the request's segments; `literal_mask` marks, from the first segment
// on, where the table path has a literal, so that the most literal fit can win.
bool fits(const RoutePath& path, const std::vector<std::string_view>& segments,
          std::vector<bool>& literal_mask) {
    if (path.segments.size() != segments.size()) return false;
    literal_mask.assign(segments.size(), false);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (is_capture(path.segments[i])) continue;
        if (path.segments[i] != segments[i]) return false;
        literal_mask[i] = true;
    }
    return true;
}

}  // namespace

const std::vector<LanRouteEntry>& lan_route_table() {
    static const std::vector<LanRouteEntry> table = {
        {"GET", "/health", health_route, RouteAccess::anyone},
        {"GET", "/api/health", health_route, RouteAccess::anyone},
        {"GET", "/api/info", server_info_route},
        {"GET", "/api/server-info", server_info_route},
        {"GET", "/api/taxes", k_not_built},
        {"POST", "/api/taxes", k_not_built},
        {"PUT", "/api/taxes/{id}", k_not_built},
        {"DELETE", "/api/taxes/{id}", k_not_built},
        {"GET", "/api/settings", k_not_built},
        {"PUT", "/api/settings", k_not_built},
        {"PUT", "/api/settings/business-type", k_not_built},
        {"PUT", "/api/settings/theme-color", k_not_built},
        {"PUT", "/api/settings/language", k_not_built},
        {"PUT", "/api/settings/receipt", k_not_built},
        {"GET", "/api/settings/credit-enabled", k_not_built},
        {"PUT", "/api/settings/credit-enabled", k_not_built},
        {"GET", "/api/settings/production-enabled", k_not_built},
        {"GET", "/api/items", k_not_built},
        {"POST", "/api/items", k_not_built},
        {"GET", "/api/items/active", k_not_built},
        {"GET", "/api/items/barcode/{barcode}", k_not_built},
        {"GET", "/api/items/search/barcode/{barcode}", k_not_built},
        {"GET", "/api/items/date/{date}", k_not_built},
        {"PATCH", "/api/items/{id}/toggle-status", k_not_built},
        {"PATCH", "/api/items/{id}/stock", k_not_built},
        {"GET", "/api/items/{id}/image", k_not_built},
        {"POST", "/api/items/{id}/image", k_not_built},
        {"GET", "/api/items/{id}", k_not_built},
        {"PUT", "/api/items/{id}", k_not_built},
        {"DELETE", "/api/items/{id}", k_not_built},
        {"GET", "/api/categories", k_not_built},
        {"POST", "/api/categories", k_not_built},
        {"PUT", "/api/categories/{id}", k_not_built},
        {"DELETE", "/api/categories/{id}", k_not_built},
        {"GET", "/api/customers", k_not_built},
        {"POST", "/api/customers", k_not_built},
        {"GET", "/api/customers/active", k_not_built},
        {"GET", "/api/customers/with-stats", k_not_built},
        {"GET", "/api/customers/with-credit", k_not_built},
        {"GET", "/api/customers/search", k_not_built},
        {"GET", "/api/customers/date/{date}", k_not_built},
        {"GET", "/api/customers/{id}/credit-balance", k_not_built},
        {"GET", "/api/customers/{id}/credit-orders", k_not_built},
        {"GET", "/api/customers/{id}/order-count", k_not_built},
        {"PATCH", "/api/customers/{id}/toggle-status", k_not_built},
        {"GET", "/api/customers/{id}", k_not_built},
        {"PUT", "/api/customers/{id}", k_not_built},
        {"DELETE", "/api/customers/{id}", k_not_built},
        {"POST", "/api/production", k_not_built},
        {"GET", "/api/production/range", k_not_built},
        {"GET", "/api/production/date/{date}", k_not_built},
        {"PUT", "/api/production/{id}", k_not_built},
        {"DELETE", "/api/production/{id}", k_not_built},
        {"POST", "/api/sales", k_not_built},
        {"GET", "/api/sales/last-id", k_not_built},
        {"GET", "/api/sales/range", k_not_built},
        {"GET", "/api/sales/date/{date}", k_not_built},
        {"GET", "/api/sales/profit/{date}", k_not_built},
        {"GET", "/api/sales/{id}", k_not_built},
        {"PUT", "/api/sales/{id}", k_not_built},
        {"DELETE", "/api/sales/{id}", k_not_built},
        {"POST", "/api/orders", k_not_built},
        {"GET", "/api/orders/range", k_not_built},
        {"GET", "/api/orders/date/{date}", k_not_built},
        {"GET", "/api/orders/stats/{date}", k_not_built},
        {"GET", "/api/orders/{id}/items", k_not_built},
        {"GET", "/api/orders/{id}/with-items", k_not_built},
        {"PATCH", "/api/orders/{id}/payment", k_not_built},
        {"GET", "/api/orders/{id}", k_not_built},
        {"DELETE", "/api/orders/{id}", k_not_built},
        {"POST", "/api/cashflow", k_not_built},
        {"POST", "/api/cash-flow", k_not_built},
        {"GET", "/api/cash-flow/balance", k_not_built},
        {"GET", "/api/cash-flow/range", k_not_built},
        {"GET", "/api/cash-flow/date/{date}", k_not_built},
        {"PUT", "/api/cash-flow/{id}", k_not_built},
        {"DELETE", "/api/cash-flow/{id}", k_not_built},
        {"GET", "/api/stock", k_not_built},
        {"GET", "/api/stock/low", k_not_built},
        {"POST", "/api/stock/{id}/adjust", k_not_built},
        {"GET", "/api/stock/{id}", k_not_built},
        {"GET", "/api/dashboard/weekly-trend", k_not_built},
        {"GET", "/api/dashboard/stats/{date}", k_not_built},
        {"GET", "/api/daily-summary/{date}", k_not_built},
        {"POST", "/api/returns", k_not_built},
        {"GET", "/api/returns/report", k_not_built},
        {"GET", "/api/returns/range", k_not_built},
        {"GET", "/api/returns/summary", k_not_built},
        {"GET", "/api/returns/order-status/{id}", k_not_built},
        {"GET", "/api/returns/order/{id}/returned-items", k_not_built},
        {"GET", "/api/returns/order/{id}", k_not_built},
        {"GET", "/api/returns/{id}", k_not_built},
        {"GET", "/api/credit/total-balance", k_not_built},
        {"GET", "/api/credit/summary", k_not_built},
        {"GET", "/api/credit/orders", k_not_built},
        {"POST", "/api/credit/orders/{id}/pay-full", k_not_built},
        {"POST", "/api/credit/orders/{id}/pay-partial", k_not_built},
        {"GET", "/api/auth/pin-enabled", k_not_built},
        {"GET", "/api/auth/pin-hash", k_not_built},
        {"POST", "/api/auth/set-pin", k_not_built},
        {"POST", "/api/auth/disable-pin", k_not_built},
        {"GET", "/api/pins", k_not_built},
        {"POST", "/api/pins", k_not_built},
        {"GET", "/api/pins/enabled", k_not_built},
        {"GET", "/api/pins/has-admin", k_not_built},
        {"POST", "/api/pins/verify", k_not_built},
        {"GET", "/api/pins/permissions", k_not_built},
        {"GET", "/api/pins/count", k_not_built},
        {"POST", "/api/pins/hash-exists", k_not_built},
        {"POST", "/api/pins/admin", k_not_built},
        {"POST", "/api/pins/{id}/change-pin", k_not_built},
        {"PUT", "/api/pins/{id}/permissions", k_not_built},
        {"POST", "/api/pins/{id}/deactivate", k_not_built},
        {"POST", "/api/pins/{id}/activate", k_not_built},
        {"GET", "/api/pins/{id}", k_not_built},
        {"PUT", "/api/pins/{id}", k_not_built},
        {"DELETE", "/api/pins/{id}", k_not_built},
        {"GET", "/api/onboarding/completed", k_not_built},
        {"POST", "/api/onboarding/complete", k_not_built},
        {"POST", "/api/onboarding/reset", k_not_built},
        {"GET", "/api/reports/last-date", k_not_built},
        {"GET", "/api/reports/history", k_not_built},
        {"GET", "/api/reports/data/range", k_not_built},
        {"GET", "/api/reports/data/{date}", k_not_built},
    };
    return table;
}

RouteMatch match_route(std::string_view method, std::string_view raw_path) {
    RouteMatch match;
    const std::vector<std::string_view> segments = split_segments(raw_path);
    const RoutePath* best = nullptr;
    std::vector<bool> best_mask;
    std::vector<bool> mask;
    for (const RoutePath& path : route_paths()) {
        if (fits(path, segments, mask) && (!best || mask > best_mask)) {
            best = &path;
            best_mask = mask;
        }
    }
    if (!best) return match;
    const std::string_view wanted = method == "HEAD" ? std::string_view("GET") : method;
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
        std::optional<std::string> decoded = percent_decode(segments[i]);
        if (!decoded) {
            match.outcome = RouteMatch::Outcome::bad_segment;
            return match;
        }
        match.captures.push_back(std::move(*decoded));
    }
    match.outcome = RouteMatch::Outcome::found;
    return match;
}

}  // namespace tillora
