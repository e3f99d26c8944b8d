/*
 * Reads the data's change counters over one pooled connection and answers them as JSON.
 */
#include "services/lan_server/routes/data_version_routes.h"

#include "db/change_counters.h"

namespace tillora {

LanAnswer data_versions_route(const LanRequest& request) {
    auto connection = request.state.pool->acquire();
    return json_answer(db::read_data_versions(*connection));
}

}  // namespace tillora
