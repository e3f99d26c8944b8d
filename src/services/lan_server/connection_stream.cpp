/*
 * Reads hand out bytes from the connection's read-ahead, tracked by a count of bytes taken, and go
 * to the socket only when none are left. Writes are held until the blank line of the answer's head
 * is seen; a later write puts the held bytes in front of its own in one sendmsg call. Because the
 * first writes are reported as written while still held, flush() must follow the end of the
 * answer, or one with no later write may never leave.
 */
#include "services/lan_server/connection_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "util/trim.h"

namespace tillora {
namespace {

bool wait_for(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd entry{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // A hang-up or a socket error also counts as ready; the recv or sendmsg that follows reports
    // it.
    return ready > 0;
}

// Whether a head's "Connection" fields (in any letter case) list the token "close".
bool head_says_close(std::string head) {
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view text = head;
    for (size_t start = text.find("\r\n"); start != std::string_view::npos;) {
        start += 2;
        const size_t end = text.find("\r\n", start);
        const std::string_view line = text.substr(start, end - start);
        // Advanced before the checks below, so that `continue` moves on; it is npos after the last
        // line, which ends the loop.
        start = end;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.substr(0, colon) != "connection") continue;
        std::string_view tokens = line.substr(colon + 1);
        while (!tokens.empty()) {
            const size_t comma = tokens.find(',');
            if (trim_unicode_space(tokens.substr(0, comma)) == "close") return true;
            tokens =
                comma == std::string_view::npos ? std::string_view() : tokens.substr(comma + 1);
        }
    }
    return false;
}

}  // namespace

ConnectionStream::~ConnectionStream() { m_connection.read_ahead.erase(0, m_taken); }

bool ConnectionStream::is_readable() const {
    // Bytes already in the read-ahead would not wake a poll, so they are looked for first.
    return unread() > 0 || wait_for(m_connection.fd, POLLIN, m_read_timeout);
}

bool ConnectionStream::is_writable() const {
    return wait_for(m_connection.fd, POLLOUT, m_write_timeout);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (unread() == 0) {
        // A client may wait for what was written (an interim answer) before it sends more.
        if (!flush()) return -1;
        if (!wait_for(m_connection.fd, POLLIN, m_read_timeout)) return -1;
        char buffer[4096];
        ssize_t n;
        do {
            // Does not block even if poll's readiness proves false: that gives -1, while 0 means
            // the peer has closed its side.
            n = ::recv(m_connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return n;
        // The whole read-ahead has been taken here, so this empties it; m_taken must return to 0
        // with it, or unread() would wrap below zero.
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
    if (!m_head_done) {
        note_answer_head(std::string_view(ptr, size));
        return static_cast<ssize_t>(size);
    }
    if (!is_writable()) return -1;
    return send_with_held(ptr, size);
}

bool ConnectionStream::flush() {
    while (!m_held.empty()) {
        if (!is_writable() || send_with_held(nullptr, 0) < 0) return false;
    }
    return true;
}

ssize_t ConnectionStream::send_with_held(const char* data, size_t size) {
    iovec parts[] = {{m_held.data(), m_held.size()}, {const_cast<char*>(data), size}};
    msghdr message{};
    message.msg_iov = m_held.empty() ? parts + 1 : parts;
    message.msg_iovlen = m_held.empty() ? 1 : 2;
    ssize_t n;
    do {
        n = ::sendmsg(m_connection.fd, &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return n;
    // With 100 bytes held and `size` 50: if the socket takes 120, the held bytes are cleared and
    // 20 is answered; if it takes 60, 40 stay held and the answer is 0, which is progress and not
    // a failure.
    const size_t held_sent = std::min(static_cast<size_t>(n), m_held.size());
    m_held.erase(0, held_sent);
    return n - static_cast<ssize_t>(held_sent);
}

void ConnectionStream::note_answer_head(std::string_view written) {
    // The blank line may fall across two writes: look again from just before the new bytes.
    const size_t from = m_held.size() < 3 ? 0 : m_held.size() - 3;
    m_held.append(written);
    const size_t blank = m_held.find("\r\n\r\n", from);
    if (blank == std::string::npos && m_held.size() < k_max_answer_head) return;
    m_head_done = true;
    // An answer head too long to read is taken as closing: the connection ends either way.
    m_answer_closes = blank == std::string::npos || head_says_close(m_held.substr(0, blank + 2));
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = m_connection.address;
    port = m_connection.port;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    socket_address(m_connection.fd, SocketSide::local, ip, port);
}

}  // namespace tillora
