#include "services/lan_server/lan_server.h"

#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "services/lan_server/connection_workers.h"
#include "services/lan_server/lan_http.h"
#include "util/command_error.h"
#include "util/reuse_address.h"

namespace tillora {
namespace {

// cpp-httplib listens with a backlog of 5; a burst of tills connecting at once needs more.
constexpr int k_listen_backlog = 128;
// Enough workers for every till of a shop with many idle connections each.
constexpr size_t k_max_workers = 256;
// Idle keep-alive connections end after this, and a stop waits for them no longer than that.
constexpr time_t k_keep_alive_seconds = 2;
constexpr size_t k_keep_alive_requests = 1000;
constexpr time_t k_read_timeout_seconds = 2;
constexpr std::chrono::milliseconds k_stop_wait{2500};

// Gives the listening socket, which cpp-httplib keeps to its subclasses.
class ListeningServer final : public httplib::Server {
  public:
    socket_t listening_socket() const { return svr_sock_; }
};

}  // namespace

struct LanServer::Impl {
    ListeningServer http;
    std::uint16_t port = 0;
    std::thread thread;
    std::atomic<bool> serving{true};
    std::promise<void> ended;
};

std::unique_ptr<LanServer> LanServer::start(LanServerConfig config) {
    auto impl = std::make_shared<Impl>();
    ListeningServer& http = impl->http;
    http.set_tcp_nodelay(true);
    http.set_socket_options(reuse_address_only);
    http.set_keep_alive_timeout(k_keep_alive_seconds);
    http.set_keep_alive_max_count(k_keep_alive_requests);
    http.set_read_timeout(k_read_timeout_seconds);
    http.new_task_queue = [] { return new ConnectionWorkers(k_max_workers); };
    install_lan_routes(http, std::make_shared<const LanRouterState>(std::move(config.state)),
                       std::move(config.pairing_key));

    errno = 0;
    const bool bound = config.port == 0 ? http.bind_to_any_port(config.bind_address) > 0
                                        : http.bind_to_port(config.bind_address, config.port);
    if (!bound) {
        const int error = errno;
        throw CommandError(fmt::format("Failed to bind port {}: {}", config.port,
                                       error ? std::strerror(error) : "cannot listen"));
    }
    const socket_t listener = http.listening_socket();
    // Listening again on a listening socket only changes its backlog.
    ::listen(listener, k_listen_backlog);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw CommandError(std::strerror(errno));
    }
    impl->port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);

    // The thread holds the server too, so that a stop that stops waiting leaves it a live object.
    impl->thread = std::thread([impl] {
        impl->http.listen_after_bind();
        impl->serving = false;
        impl->ended.set_value();
    });
    // stop() acts only once the server counts itself running.
    while (!http.is_running() && impl->serving) std::this_thread::yield();
    return std::unique_ptr<LanServer>(new LanServer(std::move(impl)));
}

LanServer::~LanServer() { stop(); }

void LanServer::stop() {
    if (!m_impl->thread.joinable()) return;
    m_impl->http.stop();
    std::future<void> ended = m_impl->ended.get_future();
    if (ended.wait_for(k_stop_wait) == std::future_status::ready) {
        m_impl->thread.join();
    } else {
        m_impl->thread.detach();
    }
}

bool LanServer::serving() const { return m_impl->serving; }

std::uint16_t LanServer::port() const { return m_impl->port; }

}  // namespace tillora
