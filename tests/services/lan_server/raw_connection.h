#pragma once
// A raw loopback connection to a LAN server, for requests sent in pieces and for connections that
// come from another address of the loopback network (127.0.0.2 and so on), as other devices do.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tillora::testing {

class RawConnection {
  public:
    // `host` is the last part of the source address 127.0.0.host.
    explicit RawConnection(int port, std::uint8_t host = 1)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + host);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    void write(std::string_view bytes) {
        (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Reads until the text holds `end`, or the connection ends.
    std::string read_until(std::string_view end) {
        std::string text;
        char buffer[4096];
        while (text.find(end) == std::string::npos) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            text.append(buffer, n);
        }
        return text;
    }
    std::string read_all() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, n);
        return text;
    }
    // Whether the server has answered or ended the connection, without waiting for it.
    bool answered_or_closed() {
        char byte;
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // Whether the server ends the connection within `limit`; it is to send nothing meanwhile.
    bool closed_within(std::chrono::milliseconds limit) {
        pollfd ready{m_fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&ready, 1, static_cast<int>(limit.count())) != 1) return false;
        char byte;
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

  private:
    int m_fd;
    bool m_connected = false;
};

}  // namespace tillora::testing
