/*
 * Reads, sets and clears the first-run flag in the settings, with both changes passing
 * `Stamp::keep` to the write they call.
 */
#include "services/lan_server/routes/onboarding_routes.h"

#include "db/reads/settings_reads.h"
#include "db/writes/settings_writes.h"
#include "services/lan_server/route_rows.h"

namespace tillora {

LanAnswer onboarding_completed_route(const LanRequest& request) {
    const auto value = query_integer(request, db::onboarding_completed_sql());
    // An empty optional compares unequal to 1, so a missing value gives false, as do 0 and any
    // number but 1.
    return json_answer(json{{"completed", value == 1}});
}

LanAnswer onboarding_complete_route(const LanRequest& request) {
    db::complete_onboarding(*request.state.pool->acquire(), db::Stamp::keep);
    return success_answer();
}

LanAnswer onboarding_reset_route(const LanRequest& request) {
    db::reset_onboarding(*request.state.pool->acquire(), db::Stamp::keep);
    return success_answer();
}

}  // namespace tillora
