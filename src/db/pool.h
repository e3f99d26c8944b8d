#pragma once
// The one pool of connections to the business database, shared by every command, the developer
// tools and the LAN routes. Any thread may acquire; callers that find every connection busy wait
// in arrival order and give up after the acquire time-out.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "db/connection.h"
#include "util/mutex.h"

namespace tillora::db {

struct PoolOptions {
    std::filesystem::path file;
    size_t max_connections = 5;
    std::chrono::milliseconds acquire_timeout{30'000};
    std::chrono::milliseconds busy_timeout{5'000};
    std::chrono::seconds idle_timeout{600};
    std::chrono::seconds max_lifetime{1'800};
};

class DbPool;

// A connection on loan from the pool; it goes back when this handle ends.
class PooledConnection {
  public:
    PooledConnection(std::shared_ptr<DbPool> pool, std::unique_ptr<Connection> connection);
    ~PooledConnection();
    PooledConnection(PooledConnection&&) noexcept = default;
    PooledConnection& operator=(PooledConnection&&) = delete;
    PooledConnection(const PooledConnection&) = delete;

    Connection& operator*() const { return *m_connection; }
    Connection* operator->() const { return m_connection.get(); }

  private:
    std::shared_ptr<DbPool> m_pool;
    std::unique_ptr<Connection> m_connection;
};

class DbPool : public std::enable_shared_from_this<DbPool> {
  public:
    // Creates the pool and opens its first connection at once, so that a file that cannot be
    // opened or created fails here. Throws CommandError with the cause.
    static std::shared_ptr<DbPool> connect(PoolOptions options);

    // Waits (first come, first served) for a free connection, opening a new one while fewer than
    // the maximum are open. Throws CommandError("pool timed out while waiting for an open
    // connection") after the acquire time-out.
    PooledConnection acquire();

    const PoolOptions& options() const { return m_options; }

    // Connections currently open, lent out or idle.
    size_t open_count() const;

    // Callers waiting for a connection.
    size_t waiting_count() const;

    explicit DbPool(PoolOptions options);

  private:
    friend class PooledConnection;

    struct Idle {
        std::unique_ptr<Connection> connection;
        std::chrono::steady_clock::time_point since;
    };
    // A caller waiting for a connection. Exactly one of the two grants ends its wait; each waiter
    // has its own signal, so that a hand-back wakes the one caller it serves and no other.
    struct Waiter {
        std::unique_ptr<Connection> handed;
        bool may_open = false;
        std::condition_variable granted;
    };

    void give_back(std::unique_ptr<Connection> connection) TILLORA_EXCLUDES(m_mutex);
    bool expired(const Connection& connection, std::chrono::steady_clock::time_point now) const;
    std::unique_ptr<Connection> open_new();

    PoolOptions m_options;
    mutable Mutex m_mutex;
    std::vector<Idle> m_idle TILLORA_GUARDED_BY(m_mutex);
    std::deque<Waiter*> m_waiters TILLORA_GUARDED_BY(m_mutex);
    size_t m_open TILLORA_GUARDED_BY(m_mutex) = 0;  // connections in existence or being opened
};

}  // namespace tillora::db
