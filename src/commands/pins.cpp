// The pins family: the PIN users as the settings page administers them. No answer carries a PIN
// or anything stored of one. Creating a user and changing a PIN are PIN tries of the terminal's
// throttle (services/pins/pin_user_service.h). Every write that checks first, or takes several
// statements, runs in one transaction: a refused or failed command leaves the tables as they were,
// and two requests at once cannot both pass the last-administrator rule.

#include "commands/families.h"
#include "db/permissions.h"
#include "db/pin_store.h"
#include "db/query.h"
#include "db/reads/pin_reads.h"
#include "db/records/settings_records.h"
#include "services/pins/pin_user_rules.h"
#include "services/pins/pin_user_service.h"
#include "util/pin_hash.h"

namespace tillora {
namespace {

// The fixed answer of the writes that have nothing to report; deactivating, deleting, creating and
// changing a PIN return the service's own answer instead.
json success() { return json{{"success", true}}; }

Answer pins_get_all(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::fetch_all(*connection, db::pins_sql(), {}, db::pin_row_to_json);
}

// Two reads on one connection: the PIN row first, then its permissions by the id found in that
// row.
Answer pins_get_by_id(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    const auto pin =
        db::fetch_optional(*connection, db::pin_sql(), {args.integer("id")}, db::pin_from_row);
    // An unknown id answers null here, before the permissions are read, because the row is
    // dereferenced below.
    if (!pin) return nullptr;
    return db::pin_with_permissions_to_json(*pin, db::load_pin_permissions(*connection, pin->id));
}

// Needs no connection: the names come from all_permission_names and are copied into strings for
// the answer.
Answer pins_get_all_permissions(CommandContext&, const Arguments&) {
    const auto& names = db::all_permission_names();
    return std::vector<std::string>(names.begin(), names.end());
}

// Runs the same query as pin_is_enabled, which merely compares the count with zero: a count of 2
// here means true there.
Answer pins_get_count(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::fetch_one(*connection, db::active_pin_count_sql(), {},
                         [](const db::Row& row) { return row.integer("count"); });
}

Answer pins_create(CommandContext& context, const Arguments& args) {
    // Filled by position. The false stands where create_admin_unless passes true, so this command
    // does not create administrators. The PIN is hashed at once, and only the hash goes on to the
    // service.
    const NewPinUser user{args.text("name"), hash_pin(args.text("pin")), false,
                          args.opt_integer("createdBy"), args.text_list("permissions")};
    return create_pin_user(context.pool(), context.state.pin_throttle, user).answer;
}

Answer pins_update(CommandContext& context, const Arguments& args) {
    // The acquired connection is a temporary that lives until the end of this statement, so it is
    // held for the rename and released before the answer is built.
    db::rename_pin(*context.pool().acquire(), args.integer("id"), args.text("name"));
    return success();
}

Answer pins_set_permissions(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    // If setting the permissions throws, commit is never reached and the former permissions stay.
    // The transaction is declared after the connection so that it ends before the connection is
    // released.
    db::Transaction transaction(*connection);
    db::set_pin_permissions(*connection, args.integer("id"), args.text_list("permissions"));
    transaction.commit();
    return success();
}

// A single call without a transaction, unlike deactivating, which has to check the
// last-administrator rule together with its write.
Answer pins_activate(CommandContext& context, const Arguments& args) {
    db::activate_pin(*context.pool().acquire(), args.integer("id"));
    return success();
}

Answer pins_deactivate(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    // Opened before the service call so that the check for the last administrator and the write
    // see the same state. With two administrators and two requests at once, the second must find
    // only one left.
    db::Transaction transaction(*connection);
    json answer = deactivate_pin_user(*connection, args.integer("id"));
    // Runs for whatever answer came back, a refusal included; only an exception skips it.
    transaction.commit();
    return answer;
}

Answer pins_change_pin(CommandContext& context, const Arguments& args) {
    // The owner is named by id alone. pin_change fills the second field with the hash of the
    // current PIN, which this command does not ask for.
    return change_user_pin(context.pool(), context.state.pin_throttle, {args.integer("id"), {}},
                           hash_pin(args.text("newPin")))
        .answer;
}

// Shares delete_pin_user with pin_disable, which first finds the user by PIN; here the id is given
// directly. The service call needs the surrounding transaction for the same reason as in
// pins_deactivate.
Answer pins_delete(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    json answer = delete_pin_user(*connection, args.integer("id"));
    transaction.commit();
    return answer;
}

}  // namespace

const CommandFamily& pins_family() {
    using route::M;
    // In each field pair the left name is the one sent and the right one is the argument: newPin
    // travels as pinHash, converted by FieldValue::pin_hash. held_by_pin_lock wraps the two
    // entries whose handlers use the PIN throttle, so a new command that tries PINs needs both.
    static const CommandFamily family = {
        {"pins_activate",
         {arg::integer("id")},
         pins_activate,
         route::send_empty(M::post, "/api/pins/{id}/activate")},
        {"pins_change_pin",
         {arg::integer("id"), arg::text("newPin")},
         pins_change_pin,
         route::held_by_pin_lock(route::send_fields(
             M::post, "/api/pins/{id}/change-pin", {{"pinHash", "newPin", FieldValue::pin_hash}}))},
        {"pins_create",
         {arg::text("name"), arg::text("pin"), arg::text_list("permissions"),
          arg::opt_integer("createdBy")},
         pins_create,
         route::held_by_pin_lock(route::send_fields(M::post, "/api/pins",
                                                    {{"name", "name"},
                                                     {"pinHash", "pin", FieldValue::pin_hash},
                                                     {"permissions", "permissions"},
                                                     {"createdBy", "createdBy"}}))},
        {"pins_deactivate",
         {arg::integer("id")},
         pins_deactivate,
         route::send_empty(M::post, "/api/pins/{id}/deactivate")},
        {"pins_delete", {arg::integer("id")}, pins_delete, route::del("/api/pins/{id}")},
        {"pins_get_all", {}, pins_get_all, route::get("/api/pins")},
        {"pins_get_all_permissions", {}, pins_get_all_permissions, route::local()},
        {"pins_get_by_id",
         {arg::integer("id")},
         pins_get_by_id,
         route::special(route::get("/api/pins/{id}"), SpecialAnswer::permission_names)},
        {"pins_get_count",
         {},
         pins_get_count,
         route::special(route::get("/api/pins/count"), SpecialAnswer::integer_key, "count")},
        {"pins_set_permissions",
         {arg::integer("id"), arg::text_list("permissions")},
         pins_set_permissions,
         route::send_fields(M::put, "/api/pins/{id}/permissions",
                            {{"permissions", "permissions"}})},
        {"pins_update",
         {arg::integer("id"), arg::text("name")},
         pins_update,
         route::send_fields(M::put, "/api/pins/{id}", {{"name", "name"}})},
    };
    return family;
}

}  // namespace tillora
