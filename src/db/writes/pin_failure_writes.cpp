/*
 * Records wrong PINs by time, and removes or restamps them.
 */
#include "db/writes/pin_failure_writes.h"

#include "db/query.h"

namespace tillora::db {

std::int64_t insert_pin_failure(Connection& connection, std::int64_t failed_at_ms) {
    execute(connection, "INSERT INTO pin_failures (failed_at_ms) VALUES (?1)", {failed_at_ms});
    return last_insert_id(connection);
}

void delete_pin_failure(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM pin_failures WHERE id = ?1", {id});
}

// The bound is inclusive: until 1000 removes a failure at 1000 and keeps one at 1001.
void forget_pin_failures_until(Connection& connection, std::int64_t until_ms) {
    execute(connection, "DELETE FROM pin_failures WHERE failed_at_ms <= ?1", {until_ms});
}

// With now at 1000, a failure at 1500 becomes 1000 and one at 900 stays.
void bring_pin_failures_back_to(Connection& connection, std::int64_t now_ms) {
    execute(connection, "UPDATE pin_failures SET failed_at_ms = ?1 WHERE failed_at_ms > ?1",
            {now_ms});
}

}  // namespace tillora::db
