#pragma once
// The reads of the PIN users that the terminal's pin and pins commands and the LAN server's PIN
// routes both make, each written once: the users as the settings page lists them, one user, and
// the counts that tell whether the lock is on and whether an administrator exists. No statement
// reads a PIN's stored hash; checking a PIN is db/pin_store.h's.

#include <string>

namespace tillora::db {

// Every PIN user (`id, name, is_admin, active, created_by, created_at, updated_at`),
// administrators first, then oldest first.
const std::string& pins_sql();

// The PIN user ?1, with the columns of `pins_sql`.
const std::string& pin_sql();

// {id} of the PIN user ?1.
const std::string& pin_id_sql();

// {count}: the active PIN users.
const std::string& active_pin_count_sql();

// {count}: the active administrators.
const std::string& active_admin_count_sql();

// {count}: every PIN user, active or not.
const std::string& pin_count_sql();

}  // namespace tillora::db
