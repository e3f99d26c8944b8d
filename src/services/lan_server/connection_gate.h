#pragma once
// Where the LAN server's connections wait for their requests. Every connection waits here, all of
// them on one thread, until a whole request head (the request line and every header) has arrived;
// only then does a worker serve that one request, and a connection kept alive after its answer
// comes back to wait for the next. The pairing key is in the head, so the key is checked at once
// once the head is in, and a device that sends its head slowly, or nothing at all, holds no worker:
// a paired till's request never queues behind a stranger's.
//
// A head that has not arrived `head_time` after the connection was accepted (or after the first
// byte of a later request), a kept-alive connection idle for `idle_time`, and a head longer than
// `max_head_bytes` are closed without an answer. One address holds at most `per_address`
// connections at once (tills behind one router share an address); a connection over that bound is
// closed as soon as it is accepted.
//
// admit() is called by the accept thread, `serve` on the workers; shutdown() once accepting has
// ended, or by the destructor.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "services/lan_server/connection_workers.h"
#include "services/lan_server/lan_connection.h"
#include "util/thread_annotations.h"

namespace tillora {

struct ConnectionLimits {
    std::chrono::milliseconds head_time;
    std::chrono::milliseconds idle_time;
    size_t per_address = 0;
    size_t max_head_bytes = 0;
    size_t max_workers = 0;
};

class ConnectionGate {
  public:
    // Serves the one request whose head is at the start of the connection's read-ahead; answers
    // whether the connection stays open for another request.
    using Serve = std::function<bool(LanConnection& connection)>;

    ConnectionGate(ConnectionLimits limits, Serve serve);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Takes the accepted socket over; it is closed once its connection ends.
    void admit(int fd);

    // Serves the waiting connections whose head is in, closes the others, lets the requests under
    // way finish and then closes every connection. Calling it again does nothing.
    void shutdown();

  private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        LanConnection connection;
        bool waiting = false;  // in the waiting set, rather than with a worker
        bool idle = false;     // waiting for the first byte of a later request
        Clock::time_point deadline;
    };

    void watch();
    // The _locked members run with m_mutex held.
    void wait_locked(Entry& entry, Clock::time_point deadline);
    void read_locked(Entry& entry);
    void hand_to_worker_locked(Entry& entry);
    void served(Entry& entry, bool keep);
    void stop_waiting_locked(Entry& entry);
    void close_locked(Entry& entry);
    void wake() const;

    const ConnectionLimits m_limits;
    const Serve m_serve;
    const int m_epoll;
    const int m_wake;  // an eventfd that ends the watcher's wait early
    std::mutex m_mutex;
    std::unordered_map<int, std::unique_ptr<Entry>> m_entries TILLORA_GUARDED_BY(m_mutex);
    std::set<std::pair<Clock::time_point, int>> m_deadlines TILLORA_GUARDED_BY(m_mutex);
    std::unordered_map<std::string, size_t> m_per_address TILLORA_GUARDED_BY(m_mutex);
    bool m_stopping TILLORA_GUARDED_BY(m_mutex) = false;
    ConnectionWorkers m_workers;
    std::thread m_watcher;
    std::once_flag m_shutdown;
};

}  // namespace tillora
