#pragma once
// The LAN server's request workers. Each job serves one request whose head has arrived (see
// connection_gate.h); a request may then wait for its body or for a slow database, so this queue
// starts a worker whenever none is free, up to a generous cap, and keeps it until shutdown, rather
// than letting a fixed pool keep other tills' requests waiting. Jobs come from the gate's watcher
// and from the workers themselves.

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "util/mutex.h"

namespace tillora {

class ConnectionWorkers final {
  public:
    explicit ConnectionWorkers(size_t max_workers) : m_max_workers(max_workers) {}
    ~ConnectionWorkers();
    ConnectionWorkers(const ConnectionWorkers&) = delete;
    ConnectionWorkers& operator=(const ConnectionWorkers&) = delete;

    void enqueue(std::function<void()> job);
    // Lets the queued and running jobs finish and joins every worker; no job is enqueued after.
    void shutdown();

  private:
    void work();

    const size_t m_max_workers;
    Mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs TILLORA_GUARDED_BY(m_mutex);
    std::vector<std::thread> m_threads TILLORA_GUARDED_BY(m_mutex);
    size_t m_idle TILLORA_GUARDED_BY(m_mutex) = 0;
    bool m_stopping TILLORA_GUARDED_BY(m_mutex) = false;
};

}  // namespace tillora
