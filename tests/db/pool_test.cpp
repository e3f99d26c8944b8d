/*
 * Runs the connection pool against SQLite files in temporary folders, checking its limit, its
 * waiting and what it does with a connection that comes back. A test builds PoolOptions, connects,
 * borrows with acquire, and returns a connection by destroying its PooledConnection. The folder is
 * declared ahead of the pool and of the borrowed handles, so it is destroyed last. Tests that wait
 * for a failure use a short time-out, while those that expect success allow several seconds.
 */
#include "db/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "db/query.h"
#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

using namespace std::chrono_literals;

// Leaves max_connections at its default, which the tests that borrow five connections rely on
// being 5.
PoolOptions options_for(const testing::TempDir& dir, std::chrono::milliseconds acquire_timeout) {
    return PoolOptions{.file = dir.path() / "pool.db", .acquire_timeout = acquire_timeout};
}

TEST(DbPool, OpensAtMostFiveAndTheSixthWaitsForARelease) {
    testing::TempDir dir;
    auto pool = DbPool::connect(options_for(dir, 5s));
    std::vector<PooledConnection> held;
    for (int i = 0; i < 5; ++i) held.push_back(pool->acquire());
    EXPECT_EQ(pool->open_count(), 5u);

    // The handle is a temporary inside the lambda, so the sixth connection goes back before the
    // future is ready; just its address comes out, for comparison.
    auto sixth = std::async(std::launch::async, [&] { return pool->acquire().operator->(); });
    EXPECT_EQ(sixth.wait_for(200ms), std::future_status::timeout);
    // The address has to be read before pop_back destroys the handle. Matching it later shows that
    // the waiter got the released connection and not a newly opened one.
    Connection* released = held.back().operator->();
    held.pop_back();
    EXPECT_EQ(sixth.get(), released);
    EXPECT_EQ(pool->open_count(), 5u);
}

TEST(DbPool, TheSixthFailsAfterTheTimeOutAndTheFiveAreUnaffected) {
    testing::TempDir dir;
    auto pool = DbPool::connect(options_for(dir, 300ms));
    std::vector<PooledConnection> held;
    for (int i = 0; i < 5; ++i) held.push_back(pool->acquire());
    try {
        pool->acquire();
        FAIL() << "expected a time-out";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "pool timed out while waiting for an open connection");
    }
    for (auto& connection : held) EXPECT_NO_THROW(execute(*connection, "SELECT 1"));
}

TEST(DbPool, WaitersAreServedInArrivalOrder) {
    testing::TempDir dir;
    PoolOptions options = options_for(dir, 5s);
    options.max_connections = 1;
    auto pool = DbPool::connect(options);
    auto first = std::make_unique<PooledConnection>(pool->acquire());

    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    // Starts one waiter at a time and polls until waiting_count reaches i + 1, which fixes the
    // arrival order; starting the four together would leave it to the scheduler.
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&, i] {
            auto connection = pool->acquire();
            // The number is recorded while the single connection is still held, so the next waiter
            // cannot overtake it. The lock, declared last, is released before the connection.
            std::lock_guard lock(order_mutex);
            order.push_back(i);
        });
        while (pool->waiting_count() < static_cast<size_t>(i + 1)) std::this_thread::sleep_for(1ms);
    }
    first.reset();
    for (auto& waiter : waiters) waiter.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(DbPool, EveryConnectionEnforcesForeignKeys) {
    testing::TempDir dir;
    auto pool = DbPool::connect(options_for(dir, 5s));
    {
        auto connection = pool->acquire();
        execute(*connection, "CREATE TABLE parent (id INTEGER PRIMARY KEY)");
        execute(*connection,
                "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL "
                "REFERENCES parent(id))");
        execute(*connection, "INSERT INTO parent (id) VALUES (1)");
        execute(*connection, "INSERT INTO child (parent_id) VALUES (1)");
    }
    std::vector<PooledConnection> all;
    // Holding five at once forces four more connections to open, so the check covers more than the
    // one that created the tables.
    for (int i = 0; i < 5; ++i) all.push_back(pool->acquire());
    for (auto& connection : all) {
        try {
            execute(*connection, "DELETE FROM parent WHERE id = 1");
            FAIL() << "the delete should be refused";
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(), "FOREIGN KEY constraint failed");
        }
    }
}

TEST(DbPool, AFolderWhereTheFileShouldBeFailsToConnect) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.path() / "pool.db");
    EXPECT_THROW(DbPool::connect(options_for(dir, 1s)), CommandError);
}

TEST(DbPool, AConnectionHandedBackInsideATransactionIsClosedNotLentAgain) {
    testing::TempDir dir;
    PoolOptions options = options_for(dir, 1s);
    options.max_connections = 1;
    auto pool = DbPool::connect(options);
    {
        auto connection = pool->acquire();
        execute(*connection, "BEGIN");
    }
    auto next = pool->acquire();
    // SQLite reports autocommit as off while a transaction is open, so a true result means the
    // BEGIN did not carry over.
    EXPECT_TRUE(sqlite3_get_autocommit(next->handle()));
    EXPECT_EQ(pool->open_count(), 1u);
}

TEST(DbPool, AFailedOpenHandsItsSlotBack) {
    testing::TempDir dir;
    PoolOptions options = options_for(dir, 300ms);
    options.max_connections = 2;
    auto pool = DbPool::connect(options);
    auto held = pool->acquire();
    // The open file stays usable; a folder in its place makes every new open fail.
    std::filesystem::remove(options.file);
    std::filesystem::create_directory(options.file);
    EXPECT_THROW(pool->acquire(), CommandError);
    // The held connection accounts for the 1; a failed open that kept its slot would make it 2.
    EXPECT_EQ(pool->open_count(), 1u);

    std::filesystem::remove(options.file);
    // With a limit of 2 and one connection held, a lost slot would make this call time out after
    // 300ms.
    EXPECT_NO_THROW(pool->acquire());
}

TEST(DbPool, TransactionsRollBackUnlessCommitted) {
    testing::TempDir dir;
    auto pool = DbPool::connect(options_for(dir, 5s));
    auto connection = pool->acquire();
    execute(*connection, "CREATE TABLE t (v INTEGER)");
    {
        Transaction transaction(*connection);
        execute(*connection, "INSERT INTO t (v) VALUES (?1)", {1});
    }
    {
        Transaction transaction(*connection);
        execute(*connection, "INSERT INTO t (v) VALUES (?1)", {2});
        transaction.commit();
    }
    auto values = fetch_all(*connection, "SELECT v FROM t", {},
                            [](const Row& row) { return row.integer("v"); });
    EXPECT_EQ(values, (std::vector<std::int64_t>{2}));
}

}  // namespace
}  // namespace tillora::db
