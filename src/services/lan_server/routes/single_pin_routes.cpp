/*
 * Keeps the single PIN of the settings row: one route reports whether it is on, one sets it and
 * one removes it. Setting and disabling share one write, called with a hash or with none.
 */
#include "services/lan_server/routes/single_pin_routes.h"

#include "db/reads/settings_reads.h"
#include "db/records/json_keys.h"
#include "db/writes/settings_writes.h"
#include "services/lan_server/route_rows.h"
#include "util/pin_hash.h"

namespace tillora {

LanAnswer single_pin_enabled_route(const LanRequest& request) {
    const auto value = query_integer(request, db::pin_enabled_sql());
    // Only a stored 1 is on; no value or another number answers false.
    return json_answer(json{{"enabled", value == 1}});
}

LanAnswer single_pin_hash_route(const LanRequest&) { return json_answer(json{{"hash", nullptr}}); }

LanAnswer single_pin_set_route(const LanRequest& request) {
    const std::optional<std::string> pin_hash = db::get_text(request.body, "pinHash");
    // Checked before a connection is taken, so a missing, non-text or malformed hash leaves the
    // stored PIN as it was.
    if (!pin_hash || !is_pin_hash(*pin_hash)) return error_response(400, k_invalid_pin_hash);
    db::set_single_pin(*request.state.pool->acquire(), pin_hash);
    return success_answer();
}

LanAnswer single_pin_disable_route(const LanRequest& request) {
    db::set_single_pin(*request.state.pool->acquire(), std::nullopt);
    return success_answer();
}

}  // namespace tillora
