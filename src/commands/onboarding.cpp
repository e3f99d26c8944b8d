// The onboarding family: whether this terminal's first-run wizard is still due. The flag lives in
// the terminal's own settings row and is never forwarded: a client terminal keeps its own.

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/settings_reads.h"
#include "db/writes/settings_writes.h"

namespace tillora {
namespace {

json success() { return json{{"success", true}}; }

Answer onboarding_is_completed(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    // Only the integer 1 counts: a missing row, NULL, 2 or a text leave the wizard due.
    auto done =
        db::fetch_optional(*connection, db::onboarding_completed_sql(), {}, [](const db::Row& row) {
            return row.storage_class(0) == SQLITE_INTEGER && row.integer_at(0) == 1;
        });
    return done.value_or(false);
}

Answer onboarding_complete(CommandContext& context, const Arguments&) {
    db::complete_onboarding(*context.pool().acquire());
    return success();
}

Answer onboarding_reset(CommandContext& context, const Arguments&) {
    db::reset_onboarding(*context.pool().acquire());
    return success();
}

}  // namespace

const CommandFamily& onboarding_family() {
    static const CommandFamily family = {
        {"onboarding_complete", {}, onboarding_complete, route::local()},
        {"onboarding_is_completed", {}, onboarding_is_completed, route::local()},
        {"onboarding_reset", {}, onboarding_reset, route::local()},
    };
    return family;
}

}  // namespace tillora
