#pragma once
// The LAN server switch. Only the server commands touch it, and always with `mutex` held; they
// may hold it across their own waits.

#include <cstdint>
#include <functional>
#include <mutex>

#include "util/thread_annotations.h"

namespace tillora {

struct LanServerState {
    static constexpr std::uint16_t k_default_port = 3847;

    std::mutex mutex;
    std::function<void()> shutdown
        TILLORA_GUARDED_BY(mutex);  // stops the running server; empty when none runs
    std::uint16_t port TILLORA_GUARDED_BY(mutex) = k_default_port;
    bool running TILLORA_GUARDED_BY(mutex) = false;
};

}  // namespace tillora
