#include "services/lan_server/connection_stream.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tillora {
namespace {

bool wait_for(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd entry{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

ConnectionStream::~ConnectionStream() { m_connection.read_ahead.erase(0, m_taken); }

bool ConnectionStream::is_readable() const {
    return unread() > 0 || wait_for(m_connection.fd, POLLIN, m_read_timeout);
}

bool ConnectionStream::is_writable() const {
    return wait_for(m_connection.fd, POLLOUT, m_write_timeout);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (unread() == 0) {
        if (!wait_for(m_connection.fd, POLLIN, m_read_timeout)) return -1;
        char buffer[4096];
        ssize_t n;
        do {
            n = ::recv(m_connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return n;
        m_connection.read_ahead.erase(0, m_taken);
        m_taken = 0;
        m_connection.read_ahead.append(buffer, static_cast<size_t>(n));
    }
    const size_t count = std::min(size, unread());
    std::memcpy(ptr, m_connection.read_ahead.data() + m_taken, count);
    m_taken += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
        n = ::send(m_connection.fd, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = m_connection.address;
    port = m_connection.port;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    socket_address(m_connection.fd, SocketSide::local, ip, port);
}

}  // namespace tillora
