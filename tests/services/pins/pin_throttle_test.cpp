#include "services/pins/pin_throttle.h"

#include <gtest/gtest.h>

#include "db/init_database.h"
#include "support/temp_dir.h"

namespace tillora {
namespace {

using namespace std::chrono_literals;

const PinThrottle::Clock::time_point k_start = PinThrottle::Clock::now();

// A throttle whose clock stands at `*now`.
PinThrottle throttle_at(const std::shared_ptr<PinThrottle::Clock::time_point>& now) {
    return PinThrottle([now] { return *now; });
}

std::shared_ptr<db::DbPool> open_database(const testing::TempDir& dir) {
    return db::init_database(db::database_url((dir.path() / "business.db").string()));
}

// One database and a throttle on a clock the test moves.
struct PinThrottleOnFile : ::testing::Test {
    testing::TempDir dir;
    std::shared_ptr<db::DbPool> pool = open_database(dir);
    std::shared_ptr<PinThrottle::Clock::time_point> now =
        std::make_shared<PinThrottle::Clock::time_point>(k_start);
    PinThrottle throttle = throttle_at(now);
};

// The wrong PINs live in the database: a new process on the same file is locked as the old one was.
TEST(PinThrottle, TheLockSurvivesARestart) {
    testing::TempDir dir;
    auto now = std::make_shared<PinThrottle::Clock::time_point>(k_start);
    {
        auto pool = open_database(dir);
        PinThrottle throttle = throttle_at(now);
        for (int i = 0; i < PinThrottle::k_free_attempts; ++i)
            EXPECT_FALSE(throttle.begin_check(*pool).refusal) << i;
    }
    *now += 10s;
    auto pool = open_database(dir);
    PinThrottle restarted = throttle_at(now);
    EXPECT_EQ(restarted.begin_check(*pool).refusal,
              "Too many wrong PIN attempts. Try again in 20 seconds.");
    EXPECT_EQ(restarted.refusal(*pool), "Too many wrong PIN attempts. Try again in 20 seconds.");
}

// A right PIN takes back only its own booking.
TEST_F(PinThrottleOnFile, SuccessTakesBackOnlyItsOwnCheck) {
    for (int i = 0; i < PinThrottle::k_free_attempts - 1; ++i) throttle.begin_check(*pool);
    const PinThrottle::Check right = throttle.begin_check(*pool);
    EXPECT_EQ(throttle.refusal(*pool), "Too many wrong PIN attempts. Try again in 30 seconds.");
    throttle.success(*pool->acquire(), right);
    EXPECT_EQ(throttle.refusal(*pool), std::nullopt);
    EXPECT_FALSE(throttle.begin_check(*pool).refusal);
    EXPECT_EQ(throttle.refusal(*pool), "Too many wrong PIN attempts. Try again in 30 seconds.");
}

// A clock set back leaves no lock longer than the longest one.
TEST_F(PinThrottleOnFile, AClockSetBackLocksNoLongerThanTheLongestLock) {
    for (int i = 0; i < PinThrottle::k_free_attempts; ++i) throttle.begin_check(*pool);
    for (auto lock : {30s, 60s, 120s, 240s}) {
        *now += lock;
        EXPECT_FALSE(throttle.begin_check(*pool).refusal) << lock.count();
    }
    *now -= 24h;
    EXPECT_EQ(throttle.refusal(*pool), "Too many wrong PIN attempts. Try again in 300 seconds.");
    *now += PinThrottle::k_longest_lock;
    EXPECT_EQ(throttle.refusal(*pool), std::nullopt);
}

}  // namespace
}  // namespace tillora
