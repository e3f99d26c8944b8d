#pragma once
// The rules of PIN users, for the pin and pins commands, the PIN service and the LAN routes alike:
// no two PIN users share a PIN, and the last active administrator is neither deactivated nor
// removed. Each answer is the commands' ActionResult: {"success": true}, or {"success": false,
// "error": text} with the refusal shown to the user. Each expects the caller to hold a
// db::Transaction on `connection`, so that the check still holds when the write lands (two
// creations with one PIN, two removals of the last two administrators).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora {

// {"success": false, "error": text}
json pin_refusal(std::string_view text);

// {"success": false, "error": text, "locked": true}: the wrong-PIN lock refused the check before
// any PIN was looked at, so the lock screen shows the wait instead of a wrong PIN.
json pin_lock_refusal(std::string_view text);

// Adds an active PIN user with these permissions and answers {"id", "success": true}; refuses
// with "PIN already exists" when another PIN is made from the same hash.
json create_pin(db::Connection& connection, std::string_view name, std::string_view pin_hash,
                bool is_admin, std::optional<std::int64_t> created_by,
                const std::vector<std::string>& permissions);

// Gives the PIN `id` the PIN `pin_hash`, sealed under the shop's salt; refuses with "PIN already
// exists" when another PIN is made from it. An id without a PIN changes nothing.
json change_pin_hash(db::Connection& connection, std::int64_t id, std::string_view pin_hash);

// Makes the PIN user inactive; refuses an administrator with "Cannot deactivate the last admin
// PIN" while no other administrator is active (the target's own `active` flag plays no part). An
// unknown id changes nothing.
json deactivate_pin_user(db::Connection& connection, std::int64_t id);

// What the removal of an id without a PIN answers: the refusal "PIN not found", or success (a LAN
// peer's removal, which changes nothing either way).
enum class UnknownPin { refuse, succeed };

// Removes a PIN user and its permissions; refuses for an administrator while no other active
// administrator exists with "Cannot delete the last admin PIN".
json delete_pin_user(db::Connection& connection, std::int64_t id,
                     UnknownPin unknown = UnknownPin::refuse);

}  // namespace tillora
