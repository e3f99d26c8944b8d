#pragma once
// Giving a PIN user a PIN, for the pin and pins commands and the LAN routes alike: creating a user
// and changing a user's PIN. Each answer tells whether the PIN given is already in use, so each is
// a PIN try in the terminal's throttle (pin_throttle.h), as unlocking is: booked as a wrong PIN
// before any PIN is looked at, and taken back only when the PIN was in use (the guess was right,
// as a right PIN's is). Otherwise adding users, or giving a probe user PIN after PIN, would tell a
// guesser which PINs are taken at any speed. While wrong PINs lock the checks nothing is written:
// a guesser locked out could otherwise still give a user a PIN of their own choosing.
//
// So a shop that adds many users in a row spends its tries as a guesser would; that is the price
// of PINs that cannot be found by creating users. Any thread; each call runs one transaction of
// its own, so the caller holds no connection of the pool yet.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/pool.h"
#include "services/pins/pin_throttle.h"
#include "util/json_writer.h"

namespace tillora {

enum class PinWriteOutcome {
    written,  // the PIN was given
    in_use,   // another PIN user has it: "PIN already exists", nothing written
    refused,  // a rule of the caller refused the write before the PIN was looked at
    locked,   // wrong PINs lock the checks: the throttle's text, nothing booked or written
};

struct PinWrite {
    PinWriteOutcome outcome = PinWriteOutcome::written;
    // The commands' answer: {"success": true} (with "id" after a creation), or the refusal.
    json answer;
};

struct NewPinUser {
    std::string name;
    std::string pin_hash;
    bool is_admin = false;
    std::optional<std::int64_t> created_by;
    std::vector<std::string> permissions;
};

// A rule checked inside the write's transaction before the PIN is looked at: its refusal text, or
// none.
using PinUserRule = std::function<std::optional<std::string>(db::Connection&)>;

// Adds an active PIN user with its permissions; its answer carries the new "id".
PinWrite create_pin_user(db::DbPool& pool, PinThrottle& throttle, const NewPinUser& user,
                         const PinUserRule& rule = {});

// Who gets a new PIN: the user `id` (an id that names no PIN user changes nothing and still
// succeeds), or, with `current_hash`, the active user whose PIN that is (only the user `id` when
// given), refused with "Current PIN is incorrect" otherwise, which stays booked as a wrong PIN.
struct PinOwner {
    std::optional<std::int64_t> id;
    std::optional<std::string> current_hash;
};

PinWrite change_user_pin(db::DbPool& pool, PinThrottle& throttle, const PinOwner& owner,
                         std::string_view pin_hash);

}  // namespace tillora
