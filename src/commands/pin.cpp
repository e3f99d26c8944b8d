// The pin family: the lock status, unlocking by PIN, the first administrator PIN, and changing or
// removing a PIN by its code. Every PIN argument becomes its PIN hash at once and is used nowhere
// else; no answer carries a PIN or anything stored of one. Checks by PIN, and every answer that
// tells whether a PIN is in use, go through the terminal's throttle. Each check and its write run
// in one transaction.

#include "commands/families.h"
#include "db/permissions.h"
#include "db/pin_store.h"
#include "db/query.h"
#include "db/reads/pin_reads.h"
#include "services/pins/pin_user_rules.h"
#include "services/pins/pin_user_service.h"
#include "util/pin_hash.h"

namespace tillora {
namespace {

std::int64_t count_of(CommandContext& context, std::string_view sql) {
    auto connection = context.pool().acquire();
    return db::fetch_one(*connection, sql, {},
                         [](const db::Row& row) { return row.integer("count"); });
}

std::vector<std::string> every_permission() {
    const auto& names = db::all_permission_names();
    return {names.begin(), names.end()};
}

Answer pin_verify(CommandContext& context, const Arguments& args) {
    const std::string pin_hash = hash_pin(args.text("pin"));
    const PinThrottle::Check check = context.state.pin_throttle.begin_check(context.pool());
    if (check.refusal) return pin_lock_refusal(*check.refusal);
    auto connection = context.pool().acquire();
    const auto user = db::find_active_pin(*connection, pin_hash, args.opt_integer("userId"));
    if (!user) return pin_refusal("Invalid PIN");
    context.state.pin_throttle.success(*connection, check);
    return json{{"success", true},
                {"user",
                 {{"id", user->id},
                  {"isAdmin", user->is_admin == 1},
                  {"name", user->name},
                  {"permissions", db::load_pin_permissions(*connection, user->id)}}}};
}

Answer pin_is_enabled(CommandContext& context, const Arguments&) {
    return count_of(context, db::active_pin_count_sql()) > 0;
}

Answer pin_has_admin(CommandContext& context, const Arguments&) {
    return count_of(context, db::active_admin_count_sql()) > 0;
}

// Creates an administrator with every permission unless `blocking_count` finds rows.
Answer create_admin_unless(CommandContext& context, std::string_view blocking_count,
                           std::string_view refusal, std::string_view name, std::string_view pin) {
    const auto blocked = [&](db::Connection& connection) -> std::optional<std::string> {
        const auto count = db::fetch_one(connection, blocking_count, {},
                                         [](const db::Row& row) { return row.integer("count"); });
        if (count > 0) return std::string(refusal);
        return std::nullopt;
    };
    return create_pin_user(
               context.pool(), context.state.pin_throttle,
               {std::string(name), hash_pin(pin), true, std::nullopt, every_permission()}, blocked)
        .answer;
}

Answer pin_set(CommandContext& context, const Arguments& args) {
    return create_admin_unless(context, db::active_admin_count_sql(),
                               "Use pins:create to add new PINs", "Admin", args.text("pin"));
}

Answer pin_create_admin(CommandContext& context, const Arguments& args) {
    return create_admin_unless(context, db::pin_count_sql(), "Admin PIN already exists",
                               args.text("name"), args.text("pin"));
}

Answer pin_disable(CommandContext& context, const Arguments& args) {
    const std::string pin_hash = hash_pin(args.text("pin"));
    const PinThrottle::Check check = context.state.pin_throttle.begin_check(context.pool());
    if (check.refusal) return pin_lock_refusal(*check.refusal);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const auto user = db::find_active_pin(*connection, pin_hash);
    if (!user) return pin_refusal("Invalid PIN");
    context.state.pin_throttle.success(*connection, check);
    json answer = delete_pin_user(*connection, user->id);
    transaction.commit();
    return answer;
}

// One PIN try for both PINs: a wrong current PIN stays booked, and so does a new PIN not in use.
Answer pin_change(CommandContext& context, const Arguments& args) {
    const PinOwner owner{args.opt_integer("pinId"), hash_pin(args.text("oldPin"))};
    return change_user_pin(context.pool(), context.state.pin_throttle, owner,
                           hash_pin(args.text("newPin")))
        .answer;
}

}  // namespace

const CommandFamily& pin_family() {
    using route::M;
    static const CommandFamily family = {
        {"pin_change",
         {arg::text("oldPin"), arg::text("newPin"), arg::opt_integer("pinId")},
         pin_change,
         route::held_by_pin_lock(
             route::special(route::send_fields(M::post, "/api/pins/verify",
                                               {{"pinHash", "oldPin", FieldValue::pin_hash}}),
                            SpecialAnswer::pin_change))},
        {"pin_create_admin",
         {arg::text("name"), arg::text("pin")},
         pin_create_admin,
         route::local()},
        {"pin_disable", {arg::text("pin")}, pin_disable, route::local()},
        {"pin_has_admin",
         {},
         pin_has_admin,
         route::special(route::get("/api/pins/has-admin"), SpecialAnswer::boolean_key, "hasAdmin")},
        {"pin_is_enabled",
         {},
         pin_is_enabled,
         route::special(route::get("/api/pins/enabled"), SpecialAnswer::boolean_key, "enabled")},
        {"pin_set", {arg::text("pin")}, pin_set, route::local()},
        {"pin_verify",
         {arg::text("pin"), arg::opt_integer("userId")},
         pin_verify,
         route::held_by_pin_lock(route::special(
             route::send_fields(M::post, "/api/pins/verify",
                                {{"pinHash", "pin", FieldValue::pin_hash},
                                 {"userId", "userId", FieldValue::omit_when_absent}}),
             SpecialAnswer::pin_verify))},
    };
    return family;
}

}  // namespace tillora
