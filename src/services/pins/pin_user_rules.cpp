/*
 * Each function here runs its check first and its write second on the caller's connection, then
 * answers in JSON. A refusal returns ahead of the write, so committing after one stores nothing
 * from this code. Nothing is begun or committed here; that stays with the caller.
 */
#include "services/pins/pin_user_rules.h"

#include "db/pin_store.h"
#include "db/writes/pin_salt_writes.h"
#include "util/pin_secret.h"

namespace tillora {
namespace {

json success() { return json{{"success", true}}; }

// Whether removing the administrator flag of `id` from the active ones leaves none.
bool is_last_admin(db::Connection& connection, std::int64_t id, std::int64_t is_admin) {
    // A flag other than 1 counts as no administrator and skips the query.
    return is_admin == 1 && !db::other_active_admin_exists(connection, id);
}

}  // namespace

json pin_refusal(std::string_view text) { return json{{"error", text}, {"success", false}}; }

json pin_lock_refusal(std::string_view text) {
    json answer = pin_refusal(text);
    answer["locked"] = true;
    return answer;
}

json create_pin(db::Connection& connection, std::string_view name, std::string_view pin_hash,
                bool is_admin, std::optional<std::int64_t> created_by,
                const std::vector<std::string>& permissions) {
    // The lookup takes the hash as given; only the stored copy is sealed with the shop's salt.
    if (db::pin_hash_exists(connection, pin_hash)) return pin_refusal("PIN already exists");
    const std::int64_t id =
        db::insert_pin_row(connection, name, seal_pin_hash(pin_hash, db::shop_pin_salt(connection)),
                           is_admin, created_by);
    // The permissions hang on the new row's id, so they can only follow the insert.
    if (!permissions.empty()) db::set_pin_permissions(connection, id, permissions);
    return json{{"id", id}, {"success", true}};
}

json change_pin_hash(db::Connection& connection, std::int64_t id, std::string_view pin_hash) {
    // Passing `id` leaves the user's own row out, so setting the same PIN again is not a
    // duplicate.
    if (db::pin_hash_exists(connection, pin_hash, id)) return pin_refusal("PIN already exists");
    db::store_pin_hash(connection, id, pin_hash);
    return success();
}

json deactivate_pin_user(db::Connection& connection, std::int64_t id) {
    // An unknown id has no flag and so passes the administrator check.
    const auto is_admin = db::read_pin_admin_flag(connection, id);
    if (is_admin && is_last_admin(connection, id, *is_admin)) {
        return pin_refusal("Cannot deactivate the last admin PIN");
    }
    db::deactivate_pin(connection, id);
    return success();
}

json delete_pin_user(db::Connection& connection, std::int64_t id, UnknownPin unknown) {
    const auto is_admin = db::read_pin_admin_flag(connection, id);
    // From here on the flag is known to be present.
    if (!is_admin) return unknown == UnknownPin::refuse ? pin_refusal("PIN not found") : success();
    if (is_last_admin(connection, id, *is_admin)) {
        return pin_refusal("Cannot delete the last admin PIN");
    }
    db::delete_pin(connection, id);
    return success();
}

}  // namespace tillora
