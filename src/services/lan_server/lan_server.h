#pragma once
// One running LAN server: the router served over HTTP on its own accept thread. It holds its
// listening port alone (SO_REUSEADDR only, so no second server can share it), queues up to
// k_listen_backlog new connections, ends idle keep-alive connections after a short time and
// refuses bodies over 2 MiB (4 MiB for a product picture). A connection holds a worker only while
// one of its requests is served, once that request's whole head is in, or, a paired till's, while
// a bounded number of workers wait for the till's next request (connection_gate.h), so slow, idle
// or unpaired devices never keep a paired till waiting. The commands own it through
// LanServerState; its members may be called from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "services/lan_server/lan_route.h"

namespace tillora {

// A request's line and headers must have arrived this long after its connection was accepted, or
// after the first byte of a later request on it; no till on a shop's network comes near it.
inline constexpr std::chrono::seconds k_request_head_time{3};
// The connections one address may hold open at once: the tills of a shop behind one router, each
// with the requests of several commands under way, stay well within it.
inline constexpr size_t k_connections_per_address = 100;

struct LanServerConfig {
    std::string bind_address;  // "0.0.0.0"; tests give "127.0.0.1"
    std::uint16_t port = 0;    // 0 takes a free port
    std::string pairing_key;
    LanRouterState state;
};

class LanServer {
  public:
    // Binds and starts serving. Throws CommandError "Failed to bind port {}: {}" with the
    // system's text when the port cannot be had.
    static std::unique_ptr<LanServer> start(LanServerConfig config);
    ~LanServer();
    LanServer(const LanServer&) = delete;
    LanServer& operator=(const LanServer&) = delete;

    // Stops accepting and frees the port at once, lets the requests under way finish and ends
    // the idle connections; waits for that at most k_stop_wait. Calling it again does nothing.
    void stop();

    // False once serving has ended, whether by stop() or by a failure of the listening socket.
    bool serving() const;
    std::uint16_t port() const;

    struct Impl;

  private:
    explicit LanServer(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
    std::shared_ptr<Impl> m_impl;
};

}  // namespace tillora
