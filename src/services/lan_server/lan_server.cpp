#include "services/lan_server/lan_server.h"

#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "services/lan_server/connection_gate.h"
#include "services/lan_server/connection_stream.h"
#include "services/lan_server/lan_http.h"
#include "util/command_error.h"
#include "util/reuse_address.h"

namespace tillora {
namespace {

// cpp-httplib listens with a backlog of 5; a burst of tills connecting at once needs more.
constexpr int k_listen_backlog = 128;
// Enough workers for the requests of every till of a shop at once.
constexpr size_t k_max_workers = 256;
// The workers that may wait on a paired till's kept-alive connection for its next request; the
// other half always stays for new clients.
constexpr size_t k_waiting_workers = k_max_workers / 2;
// Idle keep-alive connections end after this.
constexpr std::chrono::seconds k_keep_alive_time{2};
constexpr size_t k_keep_alive_requests = 1000;
// A request's body, and an answer's reading by its client, may pause this long.
constexpr std::chrono::seconds k_read_timeout{2};
constexpr std::chrono::seconds k_write_timeout{5};
// Far above any head a terminal sends, and above cpp-httplib's own limits, which answer first.
constexpr size_t k_max_head_bytes = 64 * 1024;
// Above what a shop's devices hold while sending their heads; every one of them may hold a head of
// up to k_max_head_bytes.
constexpr size_t k_max_unpaired_connections = 1000;
// A stop waits this long for the requests under way, whose bodies may still be arriving.
constexpr std::chrono::milliseconds k_stop_wait{2500};

// The unpaired connections waiting for a head, from every address, stay under half the
// descriptors this process may open, so that a crowd from many addresses still leaves some for the
// paired tills' connections, the database and the program's own files.
size_t unpaired_connection_bound() {
    rlimit open_files{};
    ::getrlimit(RLIMIT_NOFILE, &open_files);
    return std::clamp<rlim_t>(open_files.rlim_cur / 2, k_connections_per_address,
                              k_max_unpaired_connections);
}

// The accept thread hands each new connection to the gate itself, which takes no worker.
class OnAcceptThread final : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override {}
};

// cpp-httplib's server, whose accepted connections wait in the gate until their head is in
// rather than each holding a worker from its accept on.
class ListeningServer final : public httplib::Server {
  public:
    explicit ListeningServer(std::string pairing_key)
        : m_gate({k_request_head_time, k_keep_alive_time, k_connections_per_address,
                  unpaired_connection_bound(), k_max_head_bytes, k_max_workers, k_waiting_workers},
                 std::move(pairing_key),
                 [this](LanConnection& connection) { return serve(connection); }) {
        new_task_queue = [] { return new OnAcceptThread; };
    }
    // Gives the listening socket, which cpp-httplib keeps to its subclasses.
    socket_t listening_socket() const { return svr_sock_; }
    // Once accepting has ended: the requests under way finish, every connection is closed.
    void close_connections() { m_gate.shutdown(); }

  private:
    // Called by cpp-httplib's accept loop for each accepted connection.
    bool process_and_close_socket(socket_t sock) override {
        m_gate.admit(sock);
        return true;
    }

    bool serve(LanConnection& connection) {
        ConnectionStream stream(connection, k_read_timeout, k_write_timeout);
        const bool last = ++connection.requests >= k_keep_alive_requests;
        bool closed = false;
        const bool processed = process_request(stream, last, closed, {});
        // An answer written for a request that failed still goes out.
        const bool answered = stream.flush() && processed;
        return answered && !closed && !last && !stream.answer_closes();
    }

    ConnectionGate m_gate;
};

}  // namespace

struct LanServer::Impl {
    explicit Impl(std::string pairing_key) : http(std::move(pairing_key)) {}
    ListeningServer http;
    std::uint16_t port = 0;
    std::thread thread;
    std::atomic<bool> serving{true};
    std::promise<void> ended;
};

std::unique_ptr<LanServer> LanServer::start(LanServerConfig config) {
    auto impl = std::make_shared<Impl>(config.pairing_key);
    ListeningServer& http = impl->http;
    http.set_tcp_nodelay(true);
    http.set_socket_options(reuse_address_only);
    // Told to the clients in the answers' Keep-Alive header; the gate keeps to them.
    http.set_keep_alive_timeout(k_keep_alive_time.count());
    http.set_keep_alive_max_count(k_keep_alive_requests);
    http.set_read_timeout(k_read_timeout);
    http.set_write_timeout(k_write_timeout);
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
        impl->http.close_connections();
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
