/*
 * Reads the one salt row, id 1, and creates it when it is absent.
 */
#include "db/writes/pin_salt_writes.h"

#include "db/query.h"
#include "util/pin_secret.h"

namespace tillora::db {
namespace {

std::optional<std::string> stored_salt(Connection& connection) {
    return fetch_optional(connection, "SELECT salt FROM pin_salt WHERE id = 1", {},
                          [](const Row& row) { return row.text("salt"); });
}

}  // namespace

std::string shop_pin_salt(Connection& connection) {
    if (auto salt = stored_salt(connection)) return std::move(*salt);
    execute(connection, "INSERT OR IGNORE INTO pin_salt (id, salt) VALUES (1, ?1)",
            {new_pin_salt()});
    // Read back instead of returning the salt just made: if another caller stored one first, the
    // insert was ignored and that salt counts.
    return stored_salt(connection).value();
}

}  // namespace tillora::db
