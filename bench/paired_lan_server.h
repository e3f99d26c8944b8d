#pragma once
// A bench terminal's LAN server on a free loopback port, with the headers of a paired client
// terminal, for the benches that time the routes as a client till meets them.

#include <httplib.h>

#include <string>

#include "app/setup.h"
#include "raw_json.h"
#include "services/lan_server/pairing_key.h"
#include "util/read_file.h"

namespace tillora::bench {

struct PairedLanServer {
    int port = 0;
    httplib::Headers headers;
};

// Starts the app's LAN server; the caller stops it (or ends the app) when done.
inline PairedLanServer start_paired_lan_server(App& app) {
    {
        LanServerState& lan = app.state().server_state;
        std::lock_guard lock(lan.mutex);
        lan.bind_address = "127.0.0.1";
        lan.port = 0;
    }
    dispatch_text(app, "server_start", json::object());
    PairedLanServer server;
    server.port = json::parse(dispatch_text(app, "server_status", json::object()))["port"];
    std::string key = read_file_bytes(pairing_key_path(app.paths().data));
    while (!key.empty() && key.back() == '\n') key.pop_back();
    // As a client terminal asks: no compression of the answer.
    server.headers = {{"Authorization", "Bearer " + key}, {"Accept-Encoding", "identity"}};
    return server;
}

}  // namespace tillora::bench
