#pragma once
// Slows down guessing of PINs on this terminal. Every PIN check (unlocking, confirming, changing
// or removing by PIN) first asks begin_check(), which books the check in the database as a wrong
// PIN before the PIN is looked at; success() takes the booking back. So checks running side by
// side cannot slip past the count, and neither can a restart.
//
// The lock counts the wrong PINs of the last k_window, not those in a row: a right PIN in between
// clears none of them, so guesses cannot be interleaved with a PIN the guesser knows. From
// k_free_attempts wrong PINs in the window on, every check is refused for a period after the
// latest of them that doubles with each further one, up to k_longest_lock: long enough to make
// guessing slow, short enough that a stranger at the till cannot lock the staff out for long.
// One throttle per terminal, not per user: the lock screen does not know who is typing. Any
// thread; the database's write transaction keeps the count and the booking together.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/pool.h"
#include "util/mutex.h"

namespace tillora {

class PinThrottle {
  public:
    // The wall clock: the bookings outlive the process.
    using Clock = std::chrono::system_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr int k_free_attempts = 10;
    static constexpr std::chrono::seconds k_window{15 * 60};
    static constexpr std::chrono::seconds k_first_lock{30};
    static constexpr std::chrono::seconds k_longest_lock{5 * 60};
    // The HTTP status of a LAN server's refusal while its lock holds; its clients tell a wait
    // from a wrong PIN by it.
    static constexpr int k_locked_status = 429;

    // A check under way: the refusal text while checks are locked, else the booking it counts
    // as until success().
    struct Check {
        std::optional<std::string> refusal;
        std::int64_t booking = 0;
    };

    explicit PinThrottle(Now now = Clock::now) : m_now(std::move(now)) {}

    // Refuses while locked; otherwise books the check as a wrong PIN. Runs its own transaction on
    // a connection of `pool`, so the caller must not hold one of its own yet.
    Check begin_check(db::DbPool& pool);

    // The PIN of `check` was right: its booking goes, inside the caller's transaction if it holds
    // one on `connection`.
    void success(db::Connection& connection, const Check& check);

    // The refusal text while checks are locked, for the commands that change a PIN without
    // checking one; nothing is booked.
    std::optional<std::string> refusal(db::DbPool& pool);

    // For tests: the clock the window and the locks are measured with.
    void set_clock(Now now);

  private:
    Clock::time_point now();

    Mutex m_mutex;
    Now m_now TILLORA_GUARDED_BY(m_mutex);
};

}  // namespace tillora
