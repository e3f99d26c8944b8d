#pragma once
// The LAN router: the one table of every method and path the LAN API answers, and the matching of a
// request against it. Paths match segment by segment, `{name}` takes one whole segment, and a
// literal segment wins over a capture at the same place whatever the table's order. HEAD is served
// by the path's GET route. The table is fixed, and a method and path given twice stop the start.

#include <string>
#include <string_view>
#include <vector>

#include "services/lan_server/lan_route.h"

namespace tillora {

// Who may call a route: the two health routes answer anyone (with less), every other route only a
// caller with the pairing key.
enum class RouteAccess { anyone, paired };

// The largest request body a route reads: JSON bodies in general, and a product picture, which a
// standalone terminal takes up to 3 MB of, as a data URL a third larger.
inline constexpr size_t k_max_body_bytes = 2 * 1024 * 1024;
inline constexpr size_t k_max_picture_body_bytes = 4 * 1024 * 1024;

struct LanRouteEntry {
    std::string_view method;  // "GET", "POST", "PUT", "PATCH" or "DELETE"
    std::string_view path;    // "/api/items/{id}"
    LanHandler handler;
    RouteAccess access = RouteAccess::paired;
    size_t max_body_bytes = k_max_body_bytes;
};

// Every route, in registration order.
const std::vector<LanRouteEntry>& lan_route_table();

struct RouteMatch {
    enum class Outcome { found, no_path, no_method, bad_segment } outcome = Outcome::no_path;
    const LanRouteEntry* route = nullptr;
    std::vector<std::string> captures;  // decoded, in path order
    std::string allow;                  // the path's methods, for a 405 answer
};

// A route table split into paths once, each path with its methods; it keeps pointers into the
// table, which must outlive it. Paths with the same literals and captures at the same places are
// one path, whatever the captures are called. Construction throws std::logic_error naming a method
// and path that the table gives twice, so that a second entry never lies unseen behind the first.
// Any thread may match at any time.
class LanRouter {
  public:
    explicit LanRouter(const std::vector<LanRouteEntry>& table);

    // The route for a method and a raw (still percent-encoded) path without its query.
    RouteMatch match(std::string_view method, std::string_view raw_path) const;

  private:
    struct RoutePath {
        std::vector<std::string_view> segments;
        std::vector<const LanRouteEntry*> methods;
    };
    std::vector<RoutePath> m_paths;
};

// The router of lan_route_table(), built when the server first installs its routes.
const LanRouter& lan_router();

}  // namespace tillora
