#pragma once
// A bare cpp-httplib server on a free loopback port, the yardstick the LAN server's routes are
// timed against: the same work done by a handler of its own, with keep-alive connections kept as
// long as the LAN server keeps them and a thread for every client.

#include <httplib.h>
#include <sys/socket.h>

#include <functional>
#include <thread>

namespace tillora::bench {

// cpp-httplib listens with a backlog of 5, which drops the connects of 32 clients at once to a
// retry a second later; the LAN server listens with a longer one, and so does the bare server.
class LongBacklogServer final : public httplib::Server {
  public:
    void listen_longer() { ::listen(svr_sock_, 128); }
};

class BareHttpServer {
  public:
    // `routes` installs the handlers before the server starts.
    explicit BareHttpServer(const std::function<void(httplib::Server&)>& routes) {
        m_server.set_tcp_nodelay(true);
        m_server.set_keep_alive_max_count(1000);
        m_server.set_keep_alive_timeout(2);
        m_server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        routes(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_server.listen_longer();
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
    }
    ~BareHttpServer() {
        m_server.stop();
        m_thread.join();
    }
    BareHttpServer(const BareHttpServer&) = delete;
    BareHttpServer& operator=(const BareHttpServer&) = delete;

    int port() const { return m_port; }

  private:
    LongBacklogServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

}  // namespace tillora::bench
