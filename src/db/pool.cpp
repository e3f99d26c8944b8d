/*
 * Lends out SQLite connections and takes them back through the handle's destructor. m_open counts
 * slots, not just finished connections: a slot is claimed before its connection is opened and may
 * pass from a closed connection to a waiter without the count changing. One mutex guards the idle
 * list, the queue and the count, but it is released while acquire opens a file.
 */
#include "db/pool.h"

#include <algorithm>

#include "util/command_error.h"

namespace tillora::db {

namespace {
constexpr const char* k_timeout_text = "pool timed out while waiting for an open connection";
}

PooledConnection::PooledConnection(std::shared_ptr<DbPool> pool,
                                   std::unique_ptr<Connection> connection)
    : m_pool(std::move(pool)), m_connection(std::move(connection)) {}

PooledConnection::~PooledConnection() {
    // A handle that was moved from holds null pointers and gives nothing back, so each connection
    // returns once.
    if (m_pool && m_connection) m_pool->give_back(std::move(m_connection));
}

DbPool::DbPool(PoolOptions options) : m_options(std::move(options)) {}

std::shared_ptr<DbPool> DbPool::connect(PoolOptions options) {
    auto pool = std::make_shared<DbPool>(std::move(options));
    auto first = pool->open_new();  // throws when the file cannot be opened
    MutexLock lock(pool->m_mutex);
    ++pool->m_open;
    pool->m_idle.push_back({std::move(first), std::chrono::steady_clock::now()});
    return pool;
}

std::unique_ptr<Connection> DbPool::open_new() {
    return std::make_unique<Connection>(m_options.file, m_options.busy_timeout);
}

bool DbPool::expired(const Connection& connection,
                     std::chrono::steady_clock::time_point now) const {
    return now - connection.opened_at() >= m_options.max_lifetime;
}

size_t DbPool::open_count() const {
    MutexLock lock(m_mutex);
    return m_open;
}

size_t DbPool::waiting_count() const {
    MutexLock lock(m_mutex);
    return m_waiters.size();
}

PooledConnection DbPool::acquire() {
    // One deadline covers the whole wait, so spurious wake-ups do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + m_options.acquire_timeout;
    MutexLock lock(m_mutex);
    bool may_open = false;
    std::unique_ptr<Connection> connection;

    // With others already queued, a newcomer joins the end instead of taking a connection ahead of
    // them.
    if (m_waiters.empty()) {
        const auto now = std::chrono::steady_clock::now();
        // Retire connections past their idle time or age; the newest idle one is taken.
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            if (now - it->since >= m_options.idle_timeout || expired(*it->connection, now)) {
                it = m_idle.erase(it);
                --m_open;
            } else {
                ++it;
            }
        }
        // Idle entries are appended as they come back, so the back is the most recently used; the
        // older ones are left to reach their idle time.
        if (!m_idle.empty()) {
            connection = std::move(m_idle.back().connection);
            m_idle.pop_back();
        } else if (m_open < m_options.max_connections) {
            // The slot is claimed under the lock, so callers opening at the same time cannot
            // exceed the maximum together.
            ++m_open;
            may_open = true;
        }
    }

    if (!connection && !may_open) {
        Waiter waiter;
        m_waiters.push_back(&waiter);
        const auto granted = [&] { return waiter.handed != nullptr || waiter.may_open; };
        while (!granted()) {
            // A grant can arrive just as the time runs out, so it is checked again before giving
            // up; otherwise the connection handed over would be lost to the pool.
            if (!lock.wait_until(waiter.granted, deadline) && !granted()) {
                // The waiter lives on this stack frame, so its pointer must leave the queue before
                // the throw. A granted waiter was already removed by give_back.
                m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
                throw CommandError(k_timeout_text);
            }
        }
        connection = std::move(waiter.handed);
        may_open = waiter.may_open;
    }
    lock.unlock();

    if (may_open) {
        try {
            connection = open_new();
        } catch (...) {
            // Returns the claimed slot without a connection: the next waiter may then try to open
            // one, or m_open drops by one.
            give_back(nullptr);
            throw;
        }
    }
    // shared_from_this needs the pool to be owned by a shared_ptr, as connect makes it; each loan
    // then keeps the pool alive.
    return PooledConnection(shared_from_this(), std::move(connection));
}

void DbPool::give_back(std::unique_ptr<Connection> connection) {
    MutexLock lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (connection &&
        (expired(*connection, now) || !sqlite3_get_autocommit(connection->handle()))) {
        // Too old, or left inside a transaction: close it rather than lend it out again.
        connection.reset();
    }
    if (!m_waiters.empty()) {
        Waiter* next = m_waiters.front();
        m_waiters.pop_front();
        if (connection) {
            next->handed = std::move(connection);
        } else {
            // With 5 of 5 open and one closed here, m_open stays 5 while the waiter opens the
            // replacement.
            next->may_open = true;  // the slot of the closed connection passes to the waiter
        }
        // Signalled under the lock: once it is released, the waiter may wake by itself, find its
        // grant and leave, taking its signal with it.
        next->granted.notify_one();
        return;
    }
    if (connection) {
        m_idle.push_back({std::move(connection), now});
    } else {
        --m_open;
    }
}

}  // namespace tillora::db
