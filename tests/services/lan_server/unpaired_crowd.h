#pragma once
// A crowd of unpaired connections to a LAN server, as devices of a shop (or other programs on a
// till's own computer) hold them: some send nothing, the others send a request line and then a
// header line every pass without ever ending their head. One the server closes is opened anew on
// the next pass, so that the crowd keeps pressing on the server's bounds. Its own thread does all
// the work; every connection has been opened once the constructor returns.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace tillora::testing {

struct CrowdShape {
    int count = 0;
    // From the loopback address 127.0.0.first, `per_address` each, then from the next address.
    int per_address = 0;
    std::uint8_t first = 1;
    bool half_idle = true;  // every other connection sends nothing at all
    std::chrono::milliseconds pass{50};
};

class UnpairedCrowd {
  public:
    UnpairedCrowd(int port, CrowdShape shape)
        : m_port(port), m_shape(shape), m_fds(shape.count, -1) {
        for (size_t i = 0; i < m_fds.size(); ++i) open(i);
        m_thread = std::thread([this] { press(); });
    }
    ~UnpairedCrowd() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_fds) ::close(fd);
    }
    UnpairedCrowd(const UnpairedCrowd&) = delete;
    UnpairedCrowd& operator=(const UnpairedCrowd&) = delete;

    // How many of its connections the server has closed so far.
    int closed_by_server() const {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    // Whether the server has closed `count` of its connections within `limit`.
    bool wait_closed(int count, std::chrono::seconds limit) {
        std::unique_lock lock(m_mutex);
        return m_closed_more.wait_for(lock, limit, [&] { return m_closed >= count; });
    }

  private:
    bool slow(size_t i) const { return !m_shape.half_idle || i % 2 == 1; }

    void open(size_t i) {
        if (m_fds[i] >= 0) ::close(m_fds[i]);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr =
            htonl(INADDR_LOOPBACK - 1 + m_shape.first + static_cast<int>(i) / m_shape.per_address);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(m_port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
        if (slow(i)) send(fd, "GET /api/items HTTP/1.1\r\nHost: till\r\n");
        m_fds[i] = fd;
    }
    static bool send(int fd, std::string_view bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
    }
    static bool closed(int fd) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // Paced as devices that hold connections are, rather than as a flood of connects, which
    // would be the kernel's listening queue to bound.
    void press() {
        while (!m_stop) {
            std::this_thread::sleep_for(m_shape.pass);
            for (size_t i = 0; i < m_fds.size() && !m_stop; ++i) {
                if (closed(m_fds[i]) || (slow(i) && !send(m_fds[i], "X-Slow: 1\r\n"))) {
                    open(i);
                    std::lock_guard lock(m_mutex);
                    ++m_closed;
                    m_closed_more.notify_all();
                }
            }
        }
    }

    const int m_port;
    const CrowdShape m_shape;
    std::vector<int> m_fds;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_closed_more;
    int m_closed = 0;
    std::thread m_thread;
};

}  // namespace tillora::testing
