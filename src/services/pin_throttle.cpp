/*
 * Keeps the count and the end of the lock in memory under one mutex, so both start afresh with
 * each new object. A check that is let through may already have set the next lock, which success()
 * then lifts.
 */
#include "services/pin_throttle.h"

#include <fmt/format.h>

#include <algorithm>

namespace tillora {

std::optional<std::string> PinThrottle::begin_check() {
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = m_now();
    if (now < m_locked_until) {
        // Rounded up, so 0.2 seconds left reads as 1, never 0.
        const auto left = std::chrono::ceil<std::chrono::seconds>(m_locked_until - now).count();
        return fmt::format("Too many wrong PIN attempts. Try again in {} seconds.", left);
    }
    ++m_wrong;
    if (m_wrong >= k_free_attempts) {
        // The tenth attempt locks for 30 seconds and the fourteenth for 480; the fifteenth would
        // give 960 and is cut to 900. The limit of 16 keeps the shift in range.
        const int doublings = std::min(m_wrong - k_free_attempts, 16);
        const auto period = std::min<std::chrono::seconds>(k_first_lock * (std::int64_t{1} << doublings), k_longest_lock);
        m_locked_until = now + period;
    }
    return std::nullopt;
}

void PinThrottle::success() {
    std::lock_guard lock(m_mutex);
    m_wrong = 0;
    m_locked_until = {};
}

void PinThrottle::set_clock(Now now) {
    std::lock_guard lock(m_mutex);
    m_now = std::move(now);
}

}  // namespace tillora
