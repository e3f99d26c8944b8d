/*
 * Runs queued jobs on threads started on demand, releasing the mutex while a job runs so that the
 * job can itself enqueue.
 */
#include "services/lan_server/connection_workers.h"

namespace tillora {

ConnectionWorkers::~ConnectionWorkers() { shutdown(); }

void ConnectionWorkers::enqueue(std::function<void()> job) {
    MutexLock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // A woken worker counts as idle until it retakes the mutex, hence the comparison with the
    // queue's length: 1 idle and 2 queued starts a thread.
    if (m_idle < m_jobs.size() && m_threads.size() < m_max_workers) {
        m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
}

void ConnectionWorkers::shutdown() {
    std::vector<std::thread> threads;
    {
        MutexLock lock(m_mutex);
        m_stopping = true;
        // Swapped out so that the joins run without the mutex, which the workers need to finish.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads) thread.join();
}

void ConnectionWorkers::work() {
    MutexLock lock(m_mutex);
    while (true) {
        ++m_idle;
        while (m_jobs.empty() && !m_stopping) lock.wait(m_wake);
        --m_idle;
        if (m_jobs.empty()) return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace tillora
