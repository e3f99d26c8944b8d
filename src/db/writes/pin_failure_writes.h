#pragma once
// The writes of the wrong PINs that the PIN throttle counts (services/pins/pin_throttle.h). Times are
// milliseconds since 1970 by the wall clock, so that they keep their meaning across a restart.
// Each is one statement; the caller holds the transaction where one is needed.

#include <cstdint>

#include "db/connection.h"

namespace tillora::db {

// Answers the new row's id.
std::int64_t insert_pin_failure(Connection& connection, std::int64_t failed_at_ms);

// An id without a row changes nothing.
void delete_pin_failure(Connection& connection, std::int64_t id);

// Removes the failures stamped at `until_ms` or earlier.
void forget_pin_failures_until(Connection& connection, std::int64_t until_ms);

// Failures stamped after `now_ms` (the clock was set back) count as given now, so that no lock
// lasts longer than its period from now.
void bring_pin_failures_back_to(Connection& connection, std::int64_t now_ms);

}  // namespace tillora::db
