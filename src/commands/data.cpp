// The data family: the change counters of the shop's data, which a page reads before it lists
// rows so that it reads them again only when they changed (db/change_counters.h).

#include "commands/families.h"
#include "db/change_counters.h"

namespace tillora {
namespace {

Answer data_versions(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::read_data_versions(*connection);
}

}  // namespace

const CommandFamily& data_family() {
    static const CommandFamily family = {
        {"data_versions", {}, data_versions, route::get("/api/data/versions")},
    };
    return family;
}

}  // namespace tillora
