#pragma once
// A bench terminal's LAN server on a free loopback port, with the headers of a paired client
// terminal, for the benches that time the routes as a client till meets them.

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/setup.h"
#include "raw_json.h"
#include "seeded_catalogue.h"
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
        MutexLock lock(lan.mutex);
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

// A bench terminal in a folder of its own, with `items` products, serving them; its server, the
// app and the folder are gone once it is destroyed.
struct LanBenchTerminal {
    std::filesystem::path folder;
    std::unique_ptr<App> app;
    int port = 0;
    httplib::Headers headers;

    LanBenchTerminal(const std::string& name, int items)
        : folder(std::filesystem::temp_directory_path() /
                 ("tillora-" + name + "-bench-" + std::to_string(getpid()))),
          app(setup_app(folder)) {
        seed_products(*app->state().pool, items);
        const PairedLanServer server = start_paired_lan_server(*app);
        port = server.port;
        headers = server.headers;
    }
    ~LanBenchTerminal() {
        dispatch_text(*app, "server_stop", json::object());
        app.reset();
        std::filesystem::remove_all(folder);
    }
    LanBenchTerminal(const LanBenchTerminal&) = delete;
    LanBenchTerminal& operator=(const LanBenchTerminal&) = delete;
};

}  // namespace tillora::bench
