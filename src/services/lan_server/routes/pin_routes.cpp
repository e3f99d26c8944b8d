/*
 * Checks PIN hashes for client terminals and reports whether PINs and administrators are set up.
 * Both checks by hash run through one template that books the attempt in the shared throttle, runs
 * the lookup and takes the booking back on a hit. The status reads bypass the throttle and reduce
 * a count to a flag or a number.
 */
#include "services/lan_server/routes/pin_routes.h"

#include <utility>

#include "db/permissions.h"
#include "db/pin_store.h"
#include "db/reads/pin_reads.h"
#include "db/records/json_keys.h"
#include "services/lan_server/route_rows.h"

namespace tillora {
namespace {

// A body without a `pinHash` text is not refused here, so such a request still passes through the
// throttle like other checks.
std::string pin_hash_of(const json& body) { return db::get_text(body, "pinHash").value_or(""); }

// A check by hash, booked in the throttle first: refused with 429 while it locks. `check` answers
// whether the hash was right (which takes the booking back) and the answer.
template <class Check>
LanAnswer throttled(const LanRequest& request, Check check) {
    // Held by reference, since the count of wrong PINs is shared between requests; a copy would
    // count this one apart.
    PinThrottle& throttle = *request.state.pin_throttle;
    // Booking comes before the lookup, so requests arriving together are each counted before they
    // learn a result. It takes the pool, and this route acquires its own connection only once the
    // check is admitted.
    const PinThrottle::Check booking = throttle.begin_check(*request.state.pool);
    if (booking.refusal) return error_response(PinThrottle::k_locked_status, *booking.refusal);
    auto connection = request.state.pool->acquire();
    auto [right, answer] = check(*connection);
    // Reached only when `check` returns: if the lookup throws, the booking stands as a wrong PIN.
    if (right) throttle.success(*connection, booking);
    return answer;
}

}  // namespace

LanAnswer pins_verify_route(const LanRequest& request) {
    const std::string pin_hash = pin_hash_of(request.body);
    const std::optional<std::int64_t> user_id = db::get_integer(request.body, "userId");
    return throttled(request, [&](db::Connection& connection) -> std::pair<bool, LanAnswer> {
        // With a `userId` the search is handed that user as well; without one it gets the hash
        // alone.
        const auto user = db::find_active_pin(connection, pin_hash, user_id);
        if (!user) return {false, error_response(401, "Invalid PIN")};
        // The flag is stored as a number and exactly 1 means administrator; 0 or 2 gives false.
        const bool is_admin = user->is_admin == 1;
        return {true, json_answer(json{
                          {"success", true},
                          {"user",
                           {{"id", user->id},
                            {"isAdmin", is_admin},
                            {"is_admin", is_admin},
                            {"name", user->name},
                            {"permissions", db::load_pin_permissions(connection, user->id)}}}})};
    });
}

LanAnswer pins_has_admin_route(const LanRequest& request) {
    const auto count = query_integer(request, db::active_admin_count_sql());
    // A count that could not be read becomes 0, so the answer is false; a count of 2 gives true.
    return json_answer(json{{"hasAdmin", count.value_or(0) > 0}});
}

LanAnswer pins_enabled_route(const LanRequest& request) {
    const auto count = query_integer(request, db::active_pin_count_sql());
    return json_answer(json{{"enabled", count.value_or(0) > 0}});
}

LanAnswer pins_count_route(const LanRequest& request) {
    const auto count = query_integer(request, db::active_pin_count_sql());
    return json_answer(json{{"count", count.value_or(0)}});
}

LanAnswer pins_permissions_route(const LanRequest&) {
    const auto& names = db::all_permission_names();
    return json_answer(json(std::vector<std::string>(names.begin(), names.end())));
}

// A miss stays booked as a wrong PIN; a hit is taken back, as a right PIN is.
LanAnswer pins_hash_exists_route(const LanRequest& request) {
    const std::string pin_hash = pin_hash_of(request.body);
    const std::optional<std::int64_t> excluded = db::get_integer(request.body, "excludeId");
    return throttled(request, [&](db::Connection& connection) -> std::pair<bool, LanAnswer> {
        // One result serves twice: it tells the throttle whether to take the booking back, and it
        // is the answer itself.
        const bool exists = db::pin_hash_exists(connection, pin_hash, excluded);
        return {exists, json_answer(json{{"exists", exists}})};
    });
}

}  // namespace tillora
