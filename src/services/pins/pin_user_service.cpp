/*
 * Wraps the writes of the PIN rules in the throttle's protocol: book a try, open a transaction,
 * write, settle the booking, commit. The public functions only supply the write as a lambda, and
 * its outcome decides whether the booking stays.
 */
#include "services/pins/pin_user_service.h"

#include "db/pin_store.h"
#include "db/query.h"
#include "services/pins/pin_user_rules.h"

namespace tillora {
namespace {

// One PIN try around one transaction: `write` answers inside it.
template <class Write>
PinWrite as_pin_try(db::DbPool& pool, PinThrottle& throttle, Write write) {
    // Must come before acquire(), because begin_check() takes a connection of the same pool for
    // its own transaction.
    const PinThrottle::Check check = throttle.begin_check(pool);
    if (check.refusal) return {PinWriteOutcome::locked, pin_lock_refusal(*check.refusal)};
    auto connection = pool.acquire();
    db::Transaction transaction(*connection);
    PinWrite result = write(*connection);
    // Written and refused tries stay booked. The booking goes in the same transaction as the
    // write, so both land with one commit.
    if (result.outcome == PinWriteOutcome::in_use) throttle.success(*connection, check);
    transaction.commit();
    return result;
}

// The store refuses a PIN write only for a PIN in use.
PinWrite stored(json answer) {
    // Read before the answer is moved from; an answer without "success" counts as not written.
    const bool written = answer.value("success", false);
    return {written ? PinWriteOutcome::written : PinWriteOutcome::in_use, std::move(answer)};
}

}  // namespace

PinWrite create_pin_user(db::DbPool& pool, PinThrottle& throttle, const NewPinUser& user,
                         const PinUserRule& rule) {
    return as_pin_try(pool, throttle, [&](db::Connection& connection) -> PinWrite {
        if (rule) {
            // A refusal here returns before create_pin() can reveal whether the PIN is taken.
            if (auto refused = rule(connection))
                return {PinWriteOutcome::refused, pin_refusal(*refused)};
        }
        return stored(create_pin(connection, user.name, user.pin_hash, user.is_admin,
                                 user.created_by, user.permissions));
    });
}

PinWrite change_user_pin(db::DbPool& pool, PinThrottle& throttle, const PinOwner& owner,
                         std::string_view pin_hash) {
    return as_pin_try(pool, throttle, [&](db::Connection& connection) -> PinWrite {
        std::int64_t id = owner.id.value_or(0);
        if (owner.current_hash) {
            const auto user = db::find_active_pin(connection, *owner.current_hash, owner.id);
            if (!user) return {PinWriteOutcome::refused, pin_refusal("Current PIN is incorrect")};
            // The user found by the current PIN replaces the id set above.
            id = user->id;
        }
        return stored(change_pin_hash(connection, id, pin_hash));
    });
}

}  // namespace tillora
