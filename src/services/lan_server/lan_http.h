#pragma once
// The HTTP side of the router: what every request meets before and after its route handler. In
// this order: a request from a browser (Origin or Sec-Fetch-Site) is refused with 403; a path
// over k_max_path_length with 414; the two health routes answer anyone (a caller without the key
// that sends them a body gets 413 before it is read); every other request needs the pairing key
// (401 "Pairing key required"); then 404 for a path not in the table, 405 with
// Allow for a wrong method, 400 for an unreadable segment, query or JSON body (415 for a body that
// is not JSON, 413 over the route's body limit: k_max_body_bytes, the picture route more). No
// answer carries cross-origin headers. Handlers' failures become the route error answer: database
// errors with their coded text.

#include <httplib.h>

#include <memory>
#include <string>

#include "services/lan_server/lan_route.h"

namespace tillora {

inline constexpr size_t k_max_path_length = 2048;

void install_lan_routes(httplib::Server& server, std::shared_ptr<const LanRouterState> state,
                        std::string pairing_key);

}  // namespace tillora
