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

json refusal(std::string_view text) { return json{{"error", text}, {"success", false}}; }

json lock_refusal(std::string_view text) {
    json answer = refusal(text);
    answer["locked"] = true;
    return answer;
}

std::optional<PinMatch> find_active_pin(Connection& connection, std::string_view pin_hash,
                                        std::optional<std::int64_t> only_id) {
    if (!is_pin_hash(pin_hash)) return std::nullopt;
    const auto rows = fetch_all(
        connection,
        "SELECT id, name, is_admin, pin_hash FROM pins WHERE active = 1 "
        "AND (?1 IS NULL OR id = ?1) ORDER BY id",
        {only_id}, [](const Row& row) {
            return StoredPin{{row.integer("id"), row.text("name"), row.integer("is_admin")},
                             row.text("pin_hash")};
        });
    PinHashMatcher matcher(pin_hash);
    for (const StoredPin& row : rows) {
        if (!matcher.matches(row.stored)) continue;
        const std::string salt = shop_pin_salt(connection);
        if (needs_resealing(row.stored, salt)) {
            execute(connection, "UPDATE pins SET pin_hash = ?1 WHERE id = ?2 AND pin_hash = ?3",
                    {seal_pin_hash(pin_hash, salt), row.user.id, row.stored});
        }
        return row.user;
    }
    return std::nullopt;
}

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
    return last_insert_id(connection);
}

json create_pin(Connection& connection, std::string_view name, std::string_view pin_hash,
                bool is_admin, std::optional<std::int64_t> created_by,
                const std::vector<std::string>& permissions) {
    if (pin_hash_exists(connection, pin_hash)) return refusal("PIN already exists");
    const std::int64_t id = insert_pin_row(
        connection, name, seal_pin_hash(pin_hash, shop_pin_salt(connection)), is_admin, created_by);
    if (!permissions.empty()) set_pin_permissions(connection, id, permissions);
    return json{{"id", id}, {"success", true}};
}

json change_pin_hash(Connection& connection, std::int64_t id, std::string_view pin_hash) {
    if (pin_hash_exists(connection, pin_hash, id)) return refusal("PIN already exists");
    execute(connection,
            "UPDATE pins SET pin_hash = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {seal_pin_hash(pin_hash, shop_pin_salt(connection)), id});
    return json{{"success", true}};
}

void rename_pin(Connection& connection, std::int64_t id, std::string_view name) {
    execute(connection, "UPDATE pins SET name = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {name, id});
}

void activate_pin(Connection& connection, std::int64_t id) {
    execute(connection, "UPDATE pins SET active = 1, updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
            {id});
}

json deactivate_pin(Connection& connection, std::int64_t id) {
    const auto is_admin =
        fetch_optional(connection, "SELECT is_admin FROM pins WHERE id = ?1", {id},
                       [](const Row& row) { return row.integer("is_admin"); });
    if (is_admin == 1 && !other_active_admin_exists(connection, id)) {
        return refusal("Cannot deactivate the last admin PIN");
    }
    execute(connection, "UPDATE pins SET active = 0, updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
            {id});
    return json{{"success", true}};
}

bool other_active_admin_exists(Connection& connection, std::int64_t id) {
    return fetch_one(
               connection,
               "SELECT COUNT(*) as count FROM pins WHERE is_admin = 1 AND active = 1 AND id != ?1",
               {id}, [](const Row& row) { return row.integer("count"); }) > 0;
}

json delete_pin(Connection& connection, std::int64_t id, UnknownPin unknown) {
    const auto is_admin =
        fetch_optional(connection, "SELECT is_admin FROM pins WHERE id = ?1", {id},
                       [](const Row& row) { return row.integer("is_admin"); });
    if (!is_admin) {
        return unknown == UnknownPin::refuse ? refusal("PIN not found") : json{{"success", true}};
    }
    if (*is_admin == 1 && !other_active_admin_exists(connection, id)) {
        return refusal("Cannot delete the last admin PIN");
    }
    execute(connection, "DELETE FROM pin_permissions WHERE pin_id = ?1", {id});
    execute(connection, "DELETE FROM pins WHERE id = ?1", {id});
    return json{{"success", true}};
}

std::vector<std::string> load_pin_permissions(Connection& connection, std::int64_t id) {
    return fetch_all(
        connection,
        "SELECT permission FROM pin_permissions WHERE pin_id = ?1 AND allowed = 1 ORDER BY id",
        {id}, [](const Row& row) { return row.text("permission"); });
}

void set_pin_permissions(Connection& connection, std::int64_t id,
                         const std::vector<std::string>& permissions) {
    execute(connection, "DELETE FROM pin_permissions WHERE pin_id = ?1", {id});
    for (const std::string& permission : permissions) {
        execute(connection,
                "INSERT INTO pin_permissions (pin_id, permission, allowed) VALUES (?1, ?2, 1)",
                {id, permission});
    }
}

}  // namespace tillora::db
