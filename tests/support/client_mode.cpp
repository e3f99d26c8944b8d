/*
 * Saves the default connection settings, switched to client mode and pointed at server_url, into
 * the harness's app data folder.
 */
#include "support/client_mode.h"

#include "app/connection_config.h"

namespace tillora::testing {

void become_client(AppHarness& harness, const std::string& server_url) {
    ConnectionConfig config = default_connection_config();
    config.mode = "client";
    config.server_url = server_url;
    save_connection_config(harness.paths().app_data, config);
}

}  // namespace tillora::testing
