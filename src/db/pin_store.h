#pragma once
// The PIN users and their page permissions. Every function takes the PIN hash (SHA-256 hex, as
// pages and peers send it), never the PIN, and never gives the stored text back: rows hold only
// the sealed form of pin_secret.h, so finding a PIN means checking it against the rows, which
// costs one derivation for all the rows sealed under the shop's salt.
// The rules of PIN users (a PIN in use, the last administrator) and their refusals are
// services/pins/pin_user_rules.h's, which checks with these reads and then writes with these
// writes in one transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace tillora::db {

// An active PIN user found by its PIN.
struct PinMatch {
    std::int64_t id = 0;
    std::string name;
    std::int64_t is_admin = 0;
};

// The active PIN (only the one with `only_id` when given) made from `pin_hash`, or nothing. A
// matching row still holding a bare hash, or sealed under another salt than the shop's, is sealed
// under the shop's on the way, unless it changed meanwhile.
std::optional<PinMatch> find_active_pin(Connection& connection, std::string_view pin_hash,
                                        std::optional<std::int64_t> only_id = std::nullopt);

// Whether any PIN but `excluded`, active or not, is made from `pin_hash`.
bool pin_hash_exists(Connection& connection, std::string_view pin_hash,
                     std::optional<std::int64_t> excluded = std::nullopt);

// Inserts an active PIN user's row whose pin_hash column holds `stored_hash` as it stands (sealed,
// or an older release's bare hash, sealed at its first check) and answers its id. No checks.
std::int64_t insert_pin_row(Connection& connection, std::string_view name,
                            std::string_view stored_hash, bool is_admin,
                            std::optional<std::int64_t> created_by);

// Gives the PIN `id` the PIN `pin_hash`, sealed under the shop's salt. No checks; an id without a
// PIN changes nothing.
void store_pin_hash(Connection& connection, std::int64_t id, std::string_view pin_hash);

// Gives the PIN user a new name; an unknown id changes nothing.
void rename_pin(Connection& connection, std::int64_t id, std::string_view name);

// Makes the PIN user active again; an unknown id changes nothing.
void activate_pin(Connection& connection, std::int64_t id);

// The PIN user's `is_admin` column, or nothing for an unknown id.
std::optional<std::int64_t> read_pin_admin_flag(Connection& connection, std::int64_t id);

// Makes the PIN user inactive; an unknown id changes nothing. No checks.
void deactivate_pin(Connection& connection, std::int64_t id);

// Removes a PIN user and its permissions; an unknown id changes nothing. No checks.
void delete_pin(Connection& connection, std::int64_t id);

// Whether an active administrator other than `id` exists.
bool other_active_admin_exists(Connection& connection, std::int64_t id);

// The granted permission names of a PIN, in the order they were granted (empty for an unknown id).
std::vector<std::string> load_pin_permissions(Connection& connection, std::int64_t id);

// Replaces the permissions of a PIN whole. In a transaction.
void set_pin_permissions(Connection& connection, std::int64_t id,
                         const std::vector<std::string>& permissions);

}  // namespace tillora::db
