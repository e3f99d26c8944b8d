#pragma once
// A loopback TCP proxy that carries each connection to a target port at a fixed rate in each
// direction, as a shop's network would (100 Mbit/s is 12.5 MB/s), and counts the bytes it carried
// back to the client. For the benches only: one thread per direction of each connection, and the
// proxy lives until the process ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace tillora::bench {

class ThrottledProxy {
  public:
    ThrottledProxy(int target_port, double bytes_per_second)
        : m_target_port(target_port), m_rate(bytes_per_second) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 16);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        std::thread([this] { accept_loop(); }).detach();
    }
    ThrottledProxy(const ThrottledProxy&) = delete;
    ThrottledProxy& operator=(const ThrottledProxy&) = delete;

    int port() const { return m_port; }
    std::size_t bytes_to_client() const { return m_to_client.load(); }
    void reset_count() { m_to_client = 0; }

  private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void accept_loop() {
        for (;;) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) return;
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = loopback(m_target_port);
            if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                close(client);
                close(server);
                continue;
            }
            std::thread([this, client, server] { pump(client, server, nullptr); }).detach();
            std::thread([this, client, server] { pump(server, client, &m_to_client); }).detach();
        }
    }

    // Copies until either side closes, never faster than the rate.
    void pump(int from, int to, std::atomic<std::size_t>* counted) {
        char buffer[16 * 1024];
        const auto start = std::chrono::steady_clock::now();
        double sent = 0;
        for (;;) {
            const ssize_t got = recv(from, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            if (send(to, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) != got) break;
            sent += static_cast<double>(got);
            if (counted) *counted += static_cast<std::size_t>(got);
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(sent / m_rate)));
        }
        shutdown(to, SHUT_WR);
        shutdown(from, SHUT_RD);
    }

    int m_target_port;
    double m_rate;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<std::size_t> m_to_client{0};
};

}  // namespace tillora::bench
