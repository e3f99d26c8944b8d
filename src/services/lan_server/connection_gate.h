#pragma once
// Where the LAN server's connections wait for their requests. A new connection waits here, with
// all the others on one thread (the watcher), until a whole request head (the request line and
// every header) has arrived; only then does a worker serve that one request, and a connection kept
// alive after its answer comes back to wait for the next, unless it is a paired till's (below).
// The pairing key is in the head, so the key is checked at once once the head is in, and a device
// that sends its head slowly, or nothing at all, holds no worker: a paired till's request never
// queues behind a stranger's.
//
// A head that has not arrived `head_time` after the connection was accepted (or after the first
// byte of a later request), a kept-alive connection idle for `idle_time`, and a head longer than
// `max_head_bytes` are closed without an answer, whoever sent them.
//
// A connection one of whose heads has carried the pairing key is a paired till's: from then on it
// is never closed to make room for another. The bounds hold only for the connections that have not
// shown the key, while they wait for a head: one address holds at most `per_address` of them
// (tills behind one router, and anything else on a till's computer, share an address), and all
// addresses together at most `unpaired_total`, which keeps the descriptors the server opens
// bounded. A new connection cannot be told apart from a stranger's before its head is in, so none
// is refused: over a bound, the connection of that address (or of any) that has waited longest is
// closed, after one last read in case its head has come. A head sent at once, as a till sends it,
// is read as soon as its connection is accepted, so that a crowd of waiting connections from the
// till's own address never closes it; a head without the key is still answered (401) as before.
//
// A worker that has served a paired till's request waits for that connection's next head itself,
// within the same times, as a till sends its requests one after another: the request is then read
// and served by one thread, without two hand-overs through the watcher. At most `waiting_workers`
// workers wait so at once; beyond them a connection goes back to the watcher, so that idle tills
// never hold the workers a new client needs. A stop ends these waits at once.
//
// admit() is called by the accept thread, `serve` on the workers; shutdown() once accepting has
// ended, or by the destructor.

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "services/lan_server/connection_workers.h"
#include "services/lan_server/lan_connection.h"
#include "util/mutex.h"

namespace tillora {

struct ConnectionLimits {
    std::chrono::milliseconds head_time;
    std::chrono::milliseconds idle_time;
    size_t per_address = 0;  // at least 1, as is unpaired_total
    size_t unpaired_total = 0;
    size_t max_head_bytes = 0;
    size_t max_workers = 0;
    size_t waiting_workers = 0;  // below max_workers
};

class ConnectionGate {
  public:
    // Serves the one request whose head is at the start of the connection's read-ahead; answers
    // whether the connection stays open for another request.
    using Serve = std::function<bool(LanConnection& connection)>;

    // `pairing_key` tells a paired till's connections from the others.
    ConnectionGate(ConnectionLimits limits, std::string pairing_key, Serve serve);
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
        bool paired = false;   // a head of it has carried the pairing key
        Clock::time_point deadline;
        // Its places among the waiting unpaired connections, while it is one of them.
        std::list<Entry*>::iterator of_address;
        std::list<Entry*>::iterator of_all;
    };
    using Waiting = std::list<Entry*>;  // the longest waiting first

    void watch();
    // The _locked members run with m_mutex held.
    void wait_locked(Entry& entry, Clock::time_point deadline) TILLORA_REQUIRES(m_mutex);
    void count_unpaired_locked(Entry& entry) TILLORA_REQUIRES(m_mutex);
    void make_room_locked(Waiting& waiting, size_t bound) TILLORA_REQUIRES(m_mutex);
    // Whether the connection still waits for the rest of its head (it was neither handed to a
    // worker nor closed).
    bool read_locked(Entry& entry) TILLORA_REQUIRES(m_mutex);
    void hand_to_worker_locked(Entry& entry) TILLORA_REQUIRES(m_mutex);
    // On a worker: serves the connection's requests while they come in time, then hands it back
    // to wait, or closes it.
    void serve_on_worker(Entry& entry);
    enum class Next { serve, hand_back, close };
    // What becomes of a connection kept open after its request was served on a worker.
    Next next_on_worker(Entry& entry);
    // Waits on the worker for the next head, until its time runs out or the gate stops.
    Next wait_on_worker(LanConnection& connection) const;
    void served(Entry& entry, bool keep);
    void stop_waiting_locked(Entry& entry) TILLORA_REQUIRES(m_mutex);
    void close_locked(Entry& entry) TILLORA_REQUIRES(m_mutex);
    void wake() const;

    const ConnectionLimits m_limits;
    const std::string m_pairing_key;
    const Serve m_serve;
    const int m_epoll;
    const int m_wake;         // an eventfd that ends the watcher's wait early
    const int m_stop_signal;  // an eventfd signalled once shutdown has begun, never read
    Mutex m_mutex;
    std::unordered_map<int, std::unique_ptr<Entry>> m_entries TILLORA_GUARDED_BY(m_mutex);
    std::set<std::pair<Clock::time_point, int>> m_deadlines TILLORA_GUARDED_BY(m_mutex);
    // The unpaired connections waiting for a head, by address and all together.
    std::unordered_map<std::string, Waiting> m_unpaired_of_address TILLORA_GUARDED_BY(m_mutex);
    Waiting m_unpaired TILLORA_GUARDED_BY(m_mutex);
    // Set once, with m_mutex held; the workers also read it without.
    std::atomic<bool> m_stopping = false;
    std::atomic<size_t> m_waiting_workers = 0;  // workers in wait_on_worker
    ConnectionWorkers m_workers;
    std::thread m_watcher;
    std::once_flag m_shutdown;
};

}  // namespace tillora
