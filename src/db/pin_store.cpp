/*
 * Keeps PIN users in the pins table and their grants in pin_permissions. A sealed text cannot be
 * found with a WHERE clause, so a PIN lookup loads the candidate rows and tries them one after
 * another in id order. A match that needs it is sealed again on the spot, so a lookup may also
 * write. Functions that run several statements open no transaction of their own; the caller
 * supplies it.
 */
#include "db/pin_store.h"

#include "db/query.h"
#include "db/writes/pin_salt_writes.h"
#include "util/pin_hash.h"
#include "util/pin_secret.h"

namespace tillora::db {
namespace {

struct StoredPin {
    PinMatch user;
    std::string stored;
};

}  // namespace

std::optional<PinMatch> find_active_pin(Connection& connection, std::string_view pin_hash,
                                        std::optional<std::int64_t> only_id) {
    // Text that is not a PIN hash matches nobody and costs no query.
    if (!is_pin_hash(pin_hash)) return std::nullopt;
    // The rows are collected before the loop starts, so the UPDATE below does not run while this
    // SELECT is still stepping through the same table. Without only_id, ?1 is NULL and every
    // active row is a candidate.
    const auto rows = fetch_all(
        connection,
        "SELECT id, name, is_admin, pin_hash FROM pins WHERE active = 1 "
        "AND (?1 IS NULL OR id = ?1) ORDER BY id",
        {only_id}, [](const Row& row) {
            return StoredPin{{row.integer("id"), row.text("name"), row.integer("is_admin")},
                             row.text("pin_hash")};
        });
    // One matcher serves the whole loop, so work done for a salt can be shared by the rows sealed
    // under it.
    PinHashMatcher matcher(pin_hash);
    for (const StoredPin& row : rows) {
        if (!matcher.matches(row.stored)) continue;
        const std::string salt = shop_pin_salt(connection);
        if (needs_resealing(row.stored, salt)) {
            // The old text in the WHERE clause guards against a concurrent PIN change: if row 7
            // got a new hash after it was read, no row matches and the new PIN stays. updated_at
            // is left alone because the PIN itself is the same.
            execute(connection, "UPDATE pins SET pin_hash = ?1 WHERE id = ?2 AND pin_hash = ?3",
                    {seal_pin_hash(pin_hash, salt), row.user.id, row.stored});
        }
        return row.user;
    }
    return std::nullopt;
}

// Stops at the first match and, unlike find_active_pin, leaves the matching row as it is stored.
bool pin_hash_exists(Connection& connection, std::string_view pin_hash,
                     std::optional<std::int64_t> excluded) {
    if (!is_pin_hash(pin_hash)) return false;
    const auto stored =
        fetch_all(connection, "SELECT pin_hash FROM pins WHERE ?1 IS NULL OR id != ?1", {excluded},
                  [](const Row& row) { return row.text("pin_hash"); });
    PinHashMatcher matcher(pin_hash);
    for (const std::string& text : stored) {
        if (matcher.matches(text)) return true;
    }
    return false;
}

std::int64_t insert_pin_row(Connection& connection, std::string_view name,
                            std::string_view stored_hash, bool is_admin,
                            std::optional<std::int64_t> created_by) {
    execute(
        connection,
        "INSERT INTO pins (name, pin_hash, is_admin, active, created_by, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, 1, ?4, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)",
        {name, stored_hash, is_admin ? 1 : 0, created_by});
    // The id is kept per connection, so it must be read from the one that ran the INSERT, before
    // another insert replaces it.
    return last_insert_id(connection);
}

void store_pin_hash(Connection& connection, std::int64_t id, std::string_view pin_hash) {
    execute(connection,
            "UPDATE pins SET pin_hash = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {seal_pin_hash(pin_hash, shop_pin_salt(connection)), id});
}

void rename_pin(Connection& connection, std::int64_t id, std::string_view name) {
    execute(connection, "UPDATE pins SET name = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {name, id});
}

void activate_pin(Connection& connection, std::int64_t id) {
    execute(connection, "UPDATE pins SET active = 1, updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
            {id});
}

std::optional<std::int64_t> read_pin_admin_flag(Connection& connection, std::int64_t id) {
    return fetch_optional(connection, "SELECT is_admin FROM pins WHERE id = ?1", {id},
                          [](const Row& row) { return row.integer("is_admin"); });
}

void deactivate_pin(Connection& connection, std::int64_t id) {
    execute(connection, "UPDATE pins SET active = 0, updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
            {id});
}

bool other_active_admin_exists(Connection& connection, std::int64_t id) {
    // COUNT yields a row even when nothing matches, so fetch_one has one to read. With active
    // administrators 1 and 2, asking about 1 counts one and answers true; once 2 is inactive the
    // count is 0.
    return fetch_one(
               connection,
               "SELECT COUNT(*) as count FROM pins WHERE is_admin = 1 AND active = 1 AND id != ?1",
               {id}, [](const Row& row) { return row.integer("count"); }) > 0;
}

void delete_pin(Connection& connection, std::int64_t id) {
    // Grants go first: should the second statement fail outside a transaction, a user without
    // grants remains, not grants without a user.
    execute(connection, "DELETE FROM pin_permissions WHERE pin_id = ?1", {id});
    execute(connection, "DELETE FROM pins WHERE id = ?1", {id});
}

std::vector<std::string> load_pin_permissions(Connection& connection, std::int64_t id) {
    return fetch_all(
        connection,
        "SELECT permission FROM pin_permissions WHERE pin_id = ?1 AND allowed = 1 ORDER BY id",
        {id}, [](const Row& row) { return row.text("permission"); });
}

void set_pin_permissions(Connection& connection, std::int64_t id,
                         const std::vector<std::string>& permissions) {
    // Clearing first makes the new list complete by itself; an empty list leaves the user with no
    // grants.
    execute(connection, "DELETE FROM pin_permissions WHERE pin_id = ?1", {id});
    for (const std::string& permission : permissions) {
        execute(connection,
                "INSERT INTO pin_permissions (pin_id, permission, allowed) VALUES (?1, ?2, 1)",
                {id, permission});
    }
}

}  // namespace tillora::db
