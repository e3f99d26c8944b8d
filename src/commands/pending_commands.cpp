// The commands whose families are not built yet, declared in full so that the command table, the
// forwarding table and the pages' bridge already agree on them. Without a body each answers
// "Command NAME not found". A family that gets built moves its entries into its own file.

#include "commands/families.h"

namespace tillora {

const CommandFamily& pending_commands() {
    using route::M;
    static const CommandFamily family = {
        // gdrive
        {"gdrive_authenticate", {arg::text("code")}, nullptr, route::local()},
        {"gdrive_disconnect", {}, nullptr, route::local()},
        {"gdrive_get_auth_url", {}, nullptr, route::local()},
        {"gdrive_get_credentials_path", {}, nullptr, route::local()},
        {"gdrive_is_connected", {}, nullptr, route::local()},
        {"gdrive_save_client_secrets", {arg::text("json")}, nullptr, route::local()},
        {"gdrive_start_auth_flow", {}, nullptr, route::local()},
        {"gdrive_sync_pending", {}, nullptr, route::local()},
    };
    return family;
}

}  // namespace tillora
