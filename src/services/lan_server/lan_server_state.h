#pragma once
// The LAN server switch. Only the server commands touch it, and always with `mutex` held; they
// may hold it across their own waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/lan_server/lan_server.h"
#include "util/mutex.h"

namespace tillora {

struct LanServerState {
    static constexpr std::uint16_t k_default_port = 3847;

    Mutex mutex;
    std::unique_ptr<LanServer> server TILLORA_GUARDED_BY(mutex);  // the last one started, if any
    std::uint16_t port TILLORA_GUARDED_BY(mutex) = k_default_port;
    // Every interface in the shop; a test program keeps the server on loopback.
    std::string bind_address TILLORA_GUARDED_BY(mutex) = "0.0.0.0";
    // The name peers see; empty for this computer's name. A test program names its server.
    std::string served_name TILLORA_GUARDED_BY(mutex);
    // Told the pairing key at each start. The desktop program leaves it empty and never logs the
    // key; the test host prints it for its tests.
    std::function<void(const std::string& key)> on_started TILLORA_GUARDED_BY(mutex);
};

}  // namespace tillora
