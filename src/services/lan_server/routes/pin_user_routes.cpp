/*
 * Lets client terminals list, add, change and remove this terminal's PIN users. Input is checked
 * first by helpers that throw a LanRefusal, which ends the route before its write starts. Adding a
 * user and changing a PIN go to the PIN user service with the pool and the throttle, and the
 * outcome is translated into a status by pin_write_answer. Permission changes, deactivation and
 * deletion run through checked_write, which holds the check and the write in one transaction.
 */
#include "services/lan_server/routes/pin_user_routes.h"

#include <algorithm>

#include "db/permissions.h"
#include "db/pin_store.h"
#include "db/query.h"
#include "db/reads/pin_reads.h"
#include "db/records/json_keys.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/pins/pin_throttle.h"
#include "services/pins/pin_user_rules.h"
#include "services/pins/pin_user_service.h"
#include "util/pin_hash.h"

namespace tillora {
namespace {

// The body's PIN hash; anything else is refused before a PIN is looked at.
std::string pin_hash_of(const json& body) {
    std::optional<std::string> pin_hash = db::get_text(body, "pinHash");
    // Covers both a missing hash and a malformed one; the order of the tests matters, as the
    // second reads the value.
    if (!pin_hash || !is_pin_hash(*pin_hash))
        throw LanRefusal(error_response(400, k_invalid_pin_hash));
    // The explicit move is needed because the text sits inside the optional, and returning it
    // plainly would copy it.
    return std::move(*pin_hash);
}

// The texts of the `permissions` list, each once in its first place; other elements are skipped.
// A value that is not a list is refused, or, where `absent_is_none`, an absent or null one is no
// permission at all.
std::vector<std::string> permissions_of(const json& body, bool absent_is_none) {
    const json* value = db::find_key(body, "permissions");
    // Only absent and null count as none: a `permissions` value such as a number or an object
    // still falls to the refusal below, even when a user is being added.
    if (absent_is_none && (!value || value->is_null())) return {};
    if (!value || !value->is_array()) throw LanRefusal(error_response(400, "permissions required"));
    std::vector<std::string> names;
    for (const json& element : *value) {
        if (!element.is_string()) continue;
        // Borrowing the text by reference is valid only after the is_string test; on another type
        // get_ref throws.
        const std::string& name = element.get_ref<const std::string&>();
        // Searching the list built so far keeps the sender's order: ["b", 5, "a", "b"] becomes b,
        // a.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// The peers' form of a PIN write's answer: a PIN in use is their 400, the throttle's lock their
// 429.
LanAnswer pin_write_answer(const PinWrite& write) {
    switch (write.outcome) {
        case PinWriteOutcome::in_use:
            return error_response(400, "PIN already in use");
        case PinWriteOutcome::locked:
            // A locked outcome must carry an `error` text in its answer, since `at` throws without
            // it.
            return error_response(PinThrottle::k_locked_status,
                                  write.answer.at("error").get<std::string>());
        case PinWriteOutcome::written:
        // A refusal by the service is no HTTP error: its own answer goes out as it is, like that
        // of a successful write.
        case PinWriteOutcome::refused:
            break;
    }
    return json_answer(write.answer);
}

// The caller has already evaluated `permissions` when the hash is checked here, so a body with
// both wrong is refused for its permissions.
LanAnswer add_pin(const LanRequest& request, std::string name, bool is_admin,
                  std::optional<std::int64_t> created_by, std::vector<std::string> permissions) {
    NewPinUser user{std::move(name), pin_hash_of(request.body), is_admin, created_by,
                    std::move(permissions)};
    return pin_write_answer(
        create_pin_user(*request.state.pool, *request.state.pin_throttle, user));
}

bool pin_exists(db::Connection& connection, std::int64_t id) {
    return db::fetch_optional(connection, db::pin_id_sql(), {id},
                              [](const db::Row&) { return true; })
        .has_value();
}

// A check and its write in one transaction; the store's answer as it stands.
template <class Write>
LanAnswer checked_write(const LanRequest& request, Write write) {
    // The connection outlives the transaction on it. If `write` throws, commit is never reached,
    // and the answer is sent only after the commit has succeeded. A refusal that `write` returns
    // as json is committed too, so it must not leave half a change behind.
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    const json answer = write(*connection);
    transaction.commit();
    return json_answer(answer);
}

}  // namespace

LanAnswer pins_get_route(const LanRequest& request) { return rows_answer(request, db::pins_sql()); }

LanAnswer pin_get_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    auto connection = request.state.pool->acquire();
    json pin = query_row(*connection, db::pin_sql(), {id});
    // Without the null test, the assignment would turn a missing user into an object holding just
    // `permissions`.
    if (!pin.is_null()) pin["permissions"] = db::load_pin_permissions(*connection, id);
    return json_answer(pin);
}

LanAnswer pins_post_route(const LanRequest& request) {
    const std::string name = db::get_text(request.body, "name").value_or("");
    // The administrator flag is fixed to false, so nothing in the body can raise it on this route.
    return add_pin(request, name, false, db::get_integer(request.body, "createdBy"),
                   permissions_of(request.body, true));
}

LanAnswer pins_admin_route(const LanRequest& request) {
    const std::string name = db::get_text(request.body, "name").value_or("Admin");
    const auto& every = db::all_permission_names();
    // No creator is recorded, and the permissions come from the program's own list, not from the
    // body.
    return add_pin(request, name, true, std::nullopt, {every.begin(), every.end()});
}

LanAnswer pin_rename_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    db::rename_pin(*request.state.pool->acquire(), id,
                   db::get_text(request.body, "name").value_or(""));
    return success_answer();
}

LanAnswer pin_change_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    // The hash is checked while the arguments are evaluated, so a malformed one is refused before
    // the service or its throttle is involved.
    return pin_write_answer(change_user_pin(*request.state.pool, *request.state.pin_throttle,
                                            {id, {}}, pin_hash_of(request.body)));
}

LanAnswer pin_permissions_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    // Read before checked_write, so a bad list is refused without opening a transaction.
    const std::vector<std::string> permissions = permissions_of(request.body, false);
    return checked_write(request, [&](db::Connection& connection) {
        // The test shares the write's transaction, so the user cannot vanish in between. An
        // unknown id skips the write and still answers success.
        if (pin_exists(connection, id)) db::set_pin_permissions(connection, id, permissions);
        return json{{"success", true}};
    });
}

LanAnswer pin_activate_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    db::activate_pin(*request.state.pool->acquire(), id);
    return success_answer();
}

LanAnswer pin_deactivate_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    return checked_write(
        request, [&](db::Connection& connection) { return deactivate_pin_user(connection, id); });
}

LanAnswer pin_delete_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    return checked_write(request, [&](db::Connection& connection) {
        // The last argument decides the answer for an id that is already gone, so repeating a
        // delete succeeds again.
        return delete_pin_user(connection, id, UnknownPin::succeed);
    });
}

}  // namespace tillora
