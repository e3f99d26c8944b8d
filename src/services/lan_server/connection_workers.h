#pragma once
// The LAN server's connection workers. cpp-httplib gives every accepted connection one worker for
// as long as the connection lives, idle keep-alive time included; with a fixed pool, clients that
// sit idle would keep new ones waiting. This queue starts a worker whenever none is free, up to a
// generous cap, and keeps it until shutdown; so idle connections cost threads (their number bounded
// by the keep-alive time-out), never the answers of other clients. Called by the accept thread.

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "util/thread_annotations.h"

namespace tillora {

class ConnectionWorkers final : public httplib::TaskQueue {
  public:
    explicit ConnectionWorkers(size_t max_workers) : m_max_workers(max_workers) {}
    ~ConnectionWorkers() override;

    void enqueue(std::function<void()> job) override;
    // Lets the queued and running jobs finish and joins every worker.
    void shutdown() override;

  private:
    void work();

    const size_t m_max_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs TILLORA_GUARDED_BY(m_mutex);
    std::vector<std::thread> m_threads TILLORA_GUARDED_BY(m_mutex);
    size_t m_idle TILLORA_GUARDED_BY(m_mutex) = 0;
    bool m_stopping TILLORA_GUARDED_BY(m_mutex) = false;
};

}  // namespace tillora
