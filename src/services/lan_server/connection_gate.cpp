#include "services/lan_server/connection_gate.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "services/lan_server/pairing_key.h"

namespace tillora {
namespace {

// The blank line that ends a head; cpp-httplib ends header lines at their line feed.
constexpr std::string_view k_head_end = "\n\r\n";

bool holds_whole_head(std::string_view bytes) { return bytes.find(k_head_end) != bytes.npos; }

enum class HeadRead { whole, partial, ended };

// Takes what the socket holds, without waiting, until the read-ahead holds a whole head. A
// connection whose peer has ended it, or whose head has grown to `max_head_bytes` unended, is
// `ended`.
HeadRead read_head(LanConnection& connection, size_t max_head_bytes) {
    char buffer[4096];
    while (!holds_whole_head(connection.read_ahead) &&
           connection.read_ahead.size() < max_head_bytes) {
        const size_t room = std::min(sizeof buffer, max_head_bytes - connection.read_ahead.size());
        const ssize_t n = ::recv(connection.fd, buffer, room, MSG_DONTWAIT);
        if (n > 0) {
            connection.read_ahead.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return HeadRead::ended;
        } else {
            break;
        }
    }
    if (holds_whole_head(connection.read_ahead)) return HeadRead::whole;
    return connection.read_ahead.size() >= max_head_bytes ? HeadRead::ended : HeadRead::partial;
}

}  // namespace

ConnectionGate::ConnectionGate(ConnectionLimits limits, std::string pairing_key, Serve serve)
    : m_limits(limits),
      m_pairing_key(std::move(pairing_key)),
      m_serve(std::move(serve)),
      m_epoll(::epoll_create1(EPOLL_CLOEXEC)),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_stop_signal(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_workers(limits.max_workers) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_wake;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    m_watcher = std::thread([this] { watch(); });
}

ConnectionGate::~ConnectionGate() {
    shutdown();
    ::close(m_stop_signal);
    ::close(m_wake);
    ::close(m_epoll);
}

void ConnectionGate::admit(int fd) {
    LanConnection connection;
    connection.fd = fd;
    socket_address(fd, SocketSide::peer, connection.address, connection.port);
    const Clock::time_point accepted = Clock::now();
    MutexLock lock(m_mutex);
    if (m_stopping) {
        ::close(fd);
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->connection = std::move(connection);
    Entry& admitted = *entry;
    m_entries.emplace(fd, std::move(entry));
    // A head already sent is taken before the connection waits: a till's, sent at once, is then
    // never among the waiting connections that make room for newer ones.
    if (read_locked(admitted)) wait_locked(admitted, accepted + m_limits.head_time);
}

void ConnectionGate::shutdown() {
    std::call_once(m_shutdown, [this] {
        {
            MutexLock lock(m_mutex);
            m_stopping = true;
        }
        wake();
        const std::uint64_t one = 1;
        (void)::write(m_stop_signal, &one, sizeof one);
        m_watcher.join();
        // The watcher has handed on or closed every waiting connection; the rest are served.
        m_workers.shutdown();
        MutexLock lock(m_mutex);
        while (!m_entries.empty()) close_locked(*m_entries.begin()->second);
    });
}

void ConnectionGate::watch() {
    std::vector<epoll_event> events(64);
    MutexLock lock(m_mutex);
    while (!m_stopping) {
        int timeout = -1;
        if (!m_deadlines.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                m_deadlines.begin()->first - Clock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        lock.unlock();
        const int ready =
            ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), timeout);
        lock.lock();
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                std::uint64_t count;
                (void)::read(m_wake, &count, sizeof count);
                continue;
            }
            // The socket may have been closed, and its number reused, since the wait ended.
            const auto found = m_entries.find(fd);
            if (found != m_entries.end() && found->second->waiting) read_locked(*found->second);
        }
        const Clock::time_point now = Clock::now();
        while (!m_deadlines.empty() && m_deadlines.begin()->first <= now)
            close_locked(*m_entries.at(m_deadlines.begin()->second));
    }
    // A head already sent is a request under way: it is served; the others end here.
    std::vector<Entry*> waiting;
    for (const auto& [fd, entry] : m_entries)
        if (entry->waiting) waiting.push_back(entry.get());
    for (Entry* entry : waiting)
        if (read_locked(*entry)) close_locked(*entry);
}

void ConnectionGate::wait_locked(Entry& entry, Clock::time_point deadline) {
    entry.waiting = true;
    entry.deadline = deadline;
    m_deadlines.emplace(deadline, entry.connection.fd);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = entry.connection.fd;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, entry.connection.fd, &event);
    if (m_deadlines.begin()->second == entry.connection.fd) wake();
    if (!entry.paired) count_unpaired_locked(entry);
}

void ConnectionGate::count_unpaired_locked(Entry& entry) {
    Waiting& of_address = m_unpaired_of_address[entry.connection.address];
    entry.of_address = of_address.insert(of_address.end(), &entry);
    entry.of_all = m_unpaired.insert(m_unpaired.end(), &entry);
    // The newest is last in both, so the room made never closes it, and of_address keeps it.
    make_room_locked(of_address, m_limits.per_address);
    make_room_locked(m_unpaired, m_limits.unpaired_total);
}

void ConnectionGate::make_room_locked(Waiting& waiting, size_t bound) {
    while (waiting.size() > bound) {
        Entry& longest = *waiting.front();
        // Its head may have come since the watcher last read it: then it is served, not closed.
        if (read_locked(longest)) close_locked(longest);
    }
}

bool ConnectionGate::read_locked(Entry& entry) {
    LanConnection& connection = entry.connection;
    const bool was_empty = connection.read_ahead.empty();
    switch (read_head(connection, m_limits.max_head_bytes)) {
        case HeadRead::whole:
            hand_to_worker_locked(entry);
            return false;
        case HeadRead::ended:
            close_locked(entry);
            return false;
        case HeadRead::partial:
            break;
    }
    if (entry.idle && was_empty && !connection.read_ahead.empty()) {
        // A later request has begun: from now on its head has the time of a first one.
        m_deadlines.erase({entry.deadline, connection.fd});
        entry.idle = false;
        entry.deadline = Clock::now() + m_limits.head_time;
        m_deadlines.emplace(entry.deadline, connection.fd);
    }
    return true;
}

void ConnectionGate::hand_to_worker_locked(Entry& entry) {
    stop_waiting_locked(entry);
    if (!entry.paired) {
        const std::string_view read = entry.connection.read_ahead;
        entry.paired = head_shows_key(read.substr(0, read.find(k_head_end)), m_pairing_key);
    }
    m_workers.enqueue([this, &entry] { serve_on_worker(entry); });
}

void ConnectionGate::serve_on_worker(Entry& entry) {
    while (true) {
        bool keep = false;
        try {
            keep = m_serve(entry.connection);
        } catch (...) {
            // A request that cannot be served ends its connection, never the server.
        }
        const Next next = keep ? next_on_worker(entry) : Next::close;
        if (next == Next::serve) continue;
        served(entry, next == Next::hand_back);
        return;
    }
}

ConnectionGate::Next ConnectionGate::next_on_worker(Entry& entry) {
    if (!entry.paired || m_stopping) return Next::hand_back;
    if (holds_whole_head(entry.connection.read_ahead)) return Next::serve;
    if (m_waiting_workers.fetch_add(1) >= m_limits.waiting_workers) {
        --m_waiting_workers;
        return Next::hand_back;
    }
    const Next next = wait_on_worker(entry.connection);
    --m_waiting_workers;
    return next;
}

ConnectionGate::Next ConnectionGate::wait_on_worker(LanConnection& connection) const {
    bool idle = connection.read_ahead.empty();
    Clock::time_point deadline = Clock::now() + (idle ? m_limits.idle_time : m_limits.head_time);
    while (true) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Next::close;
        pollfd ready[] = {{connection.fd, POLLIN, 0}, {m_stop_signal, POLLIN, 0}};
        if (::poll(ready, 2, static_cast<int>(left)) < 0 && errno != EINTR) return Next::close;
        const bool stopping = ready[1].revents != 0;
        switch (read_head(connection, m_limits.max_head_bytes)) {
            case HeadRead::whole:
                return Next::serve;
            case HeadRead::ended:
                return Next::close;
            case HeadRead::partial:
                break;
        }
        // A head sent before the stop is served; a head not yet whole ends with the server.
        if (stopping) return Next::close;
        if (idle && !connection.read_ahead.empty()) {
            // A later request has begun: from now on its head has the time of a first one.
            idle = false;
            deadline = Clock::now() + m_limits.head_time;
        }
    }
}

void ConnectionGate::served(Entry& entry, bool keep) {
    MutexLock lock(m_mutex);
    if (!keep || m_stopping) {
        close_locked(entry);
    } else if (holds_whole_head(entry.connection.read_ahead)) {
        hand_to_worker_locked(entry);
    } else {
        entry.idle = entry.connection.read_ahead.empty();
        wait_locked(entry, Clock::now() + (entry.idle ? m_limits.idle_time : m_limits.head_time));
    }
}

void ConnectionGate::stop_waiting_locked(Entry& entry) {
    if (!entry.waiting) return;
    entry.waiting = false;
    m_deadlines.erase({entry.deadline, entry.connection.fd});
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, entry.connection.fd, nullptr);
    if (entry.paired) return;
    m_unpaired.erase(entry.of_all);
    const auto of_address = m_unpaired_of_address.find(entry.connection.address);
    of_address->second.erase(entry.of_address);
    if (of_address->second.empty()) m_unpaired_of_address.erase(of_address);
}

void ConnectionGate::close_locked(Entry& entry) {
    stop_waiting_locked(entry);
    const int fd = entry.connection.fd;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    m_entries.erase(fd);
}

void ConnectionGate::wake() const {
    const std::uint64_t one = 1;
    (void)::write(m_wake, &one, sizeof one);
}

}  // namespace tillora
