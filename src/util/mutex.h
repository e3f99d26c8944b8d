#pragma once
// The mutex our shared state is guarded with, and the scoped lock that holds it. libstdc++'s
// std::mutex carries no capability mark, so clang could not tell which lock a guarded member needs;
// these carry the marks of util/thread_annotations.h and otherwise are std::mutex and
// std::unique_lock.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "util/thread_annotations.h"

namespace tillora {

class TILLORA_CAPABILITY("mutex") Mutex {
  public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() TILLORA_ACQUIRE() { m_mutex.lock(); }
    void unlock() TILLORA_RELEASE() { m_mutex.unlock(); }

  private:
    friend class MutexLock;
    std::mutex m_mutex;
};

// Holds the mutex from construction to destruction, except while it waits on a condition
// variable. The waits take no predicate: a lambda is checked as a function of its own, which
// holds no lock, so the caller tests its condition in a loop around the wait instead.
class TILLORA_SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) TILLORA_ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
    ~MutexLock() TILLORA_RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // For a stretch of work that must not hold the mutex, between unlock() and lock().
    void lock() TILLORA_ACQUIRE() { m_lock.lock(); }
    void unlock() TILLORA_RELEASE() { m_lock.unlock(); }

    // Releases the mutex until `signal` is notified (or wakes spuriously), then takes it again.
    void wait(std::condition_variable& signal) { signal.wait(m_lock); }

    // As wait(), giving up at `deadline`; answers false when it did.
    bool wait_until(std::condition_variable& signal,
                    std::chrono::steady_clock::time_point deadline) {
        return signal.wait_until(m_lock, deadline) == std::cv_status::no_timeout;
    }

  private:
    std::unique_lock<std::mutex> m_lock;
};

}  // namespace tillora
