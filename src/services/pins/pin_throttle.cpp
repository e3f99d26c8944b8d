/*
 * Counts wrong PINs as rows of `pin_failures`, so the count lives in the database and not in this
 * object. begin_check() books a failure before the PIN is compared, and success() deletes that
 * booking. refusal() asks about the lock without booking anything. The mutex guards only the
 * clock.
 */
#include "services/pins/pin_throttle.h"

#include <fmt/format.h>

#include <algorithm>

#include "db/query.h"
#include "db/writes/pin_failure_writes.h"

namespace tillora {
namespace {

using std::chrono::milliseconds;

std::int64_t to_ms(PinThrottle::Clock::time_point time) {
    return std::chrono::duration_cast<milliseconds>(time.time_since_epoch()).count();
}

// The lock after `wrong` wrong PINs in the window (at least k_free_attempts).
milliseconds lock_period(std::int64_t wrong) {
    // A smaller `wrong` would make the shift count negative, which is undefined. Three failures
    // beyond the free ones give 8 times the first lock, unless the longest lock is shorter.
    const auto doublings = std::min<std::int64_t>(wrong - PinThrottle::k_free_attempts, 16);
    return std::min<milliseconds>(PinThrottle::k_first_lock * (std::int64_t{1} << doublings),
                                  PinThrottle::k_longest_lock);
}

struct Failures {
    std::int64_t count = 0;
    std::int64_t latest_ms = 0;
};

// The refusal text while the failures of the window lock the checks, on a connection in a write
// transaction. Failures older than the window are forgotten on the way.
std::optional<std::string> lock_text(db::Connection& connection, std::int64_t now_ms) {
    // Both adjustments must precede the count, which has no time condition of its own and takes
    // every row left in the table.
    db::forget_pin_failures_until(connection, now_ms - milliseconds(PinThrottle::k_window).count());
    db::bring_pin_failures_back_to(connection, now_ms);
    const Failures failures = db::fetch_one(
        connection, "SELECT COUNT(*) AS count, MAX(failed_at_ms) AS latest FROM pin_failures", {},
        [](const db::Row& row) {
            // COUNT gives a row even for an empty table, but MAX is then NULL, hence the optional
            // read.
            return Failures{row.integer("count"), row.opt_integer("latest").value_or(0)};
        });
    if (failures.count < PinThrottle::k_free_attempts) return std::nullopt;
    // The lock runs from the latest failure, so its end is worked out at each call and stored
    // nowhere.
    const std::int64_t left_ms = failures.latest_ms + lock_period(failures.count).count() - now_ms;
    if (left_ms <= 0) return std::nullopt;
    return fmt::format("Too many wrong PIN attempts. Try again in {} seconds.",
                       (left_ms + 999) / 1000);
}

}  // namespace

PinThrottle::Check PinThrottle::begin_check(db::DbPool& pool) {
    const std::int64_t now_ms = to_ms(now());
    auto connection = pool.acquire();
    db::Transaction transaction(*connection);
    Check check{lock_text(*connection, now_ms)};
    // Booked in the transaction that read the lock, so the count and the new row belong together.
    // A refused check books nothing, so trying again during a lock does not lengthen it.
    if (!check.refusal) check.booking = db::insert_pin_failure(*connection, now_ms);
    transaction.commit();
    return check;
}

void PinThrottle::success(db::Connection& connection, const Check& check) {
    // Removes this check's row alone; earlier failures keep counting until they leave the window.
    // The check must be one that was let through, as only those have a booking.
    db::delete_pin_failure(connection, check.booking);
}

std::optional<std::string> PinThrottle::refusal(db::DbPool& pool) {
    const std::int64_t now_ms = to_ms(now());
    auto connection = pool.acquire();
    db::Transaction transaction(*connection);
    std::optional<std::string> text = lock_text(*connection, now_ms);
    // Committed although this only asks, because lock_text may have removed or changed rows.
    transaction.commit();
    return text;
}

void PinThrottle::set_clock(Now now) {
    MutexLock lock(m_mutex);
    m_now = std::move(now);
}

PinThrottle::Clock::time_point PinThrottle::now() {
    // Callers take the time before they acquire a connection, so this lock is not held while they
    // wait for the pool.
    MutexLock lock(m_mutex);
    return m_now();
}

}  // namespace tillora
