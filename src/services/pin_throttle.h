#pragma once
// Slows down guessing of PINs on this terminal. Every PIN check (unlocking, confirming, changing
// or removing by PIN) first asks begin_check(); the check is counted as wrong until success()
// says otherwise, so checks running side by side cannot slip past the count. After
// k_free_attempts wrong PINs in a row every check is refused for a period that doubles with each
// further wrong PIN, up to k_longest_lock; a correct PIN sets the count back to zero. One
// throttle per terminal, not per user: the lock screen does not know who is typing. Any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tillora {

class PinThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr int k_free_attempts = 10;
    static constexpr std::chrono::seconds k_first_lock{30};
    static constexpr std::chrono::seconds k_longest_lock{15 * 60};

    explicit PinThrottle(Now now = Clock::now) : m_now(std::move(now)) {}

    // The refusal text while checks are locked; otherwise nothing, and the check is counted.
    std::optional<std::string> begin_check();

    // The PIN of the check was right.
    void success();

    // For tests: the clock the locks are measured with.
    void set_clock(Now now);

private:
    std::mutex m_mutex;  // guards everything below
    Now m_now;
    int m_wrong = 0;
    Clock::time_point m_locked_until{};
};

}  // namespace tillora
