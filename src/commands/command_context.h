#pragma once
// What a command body receives besides its arguments: the shared states registered at set-up and
// the folders of this terminal. Bodies run on worker threads (the synchronous few on the main
// thread); every shared state guards itself.

#include <string_view>

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/platform.h"
#include "services/shared_state.h"
#include "util/app_paths.h"

namespace tillora {

struct CommandContext {
    SharedState& state;
    const AppPaths& paths;
    PlatformServices& platform;  // the native dialogs and the opener

    db::DbPool& pool() const { return *state.pool; }
};

using CommandBody = Answer (*)(CommandContext& context, const Arguments& args);

// A body for a name of the command table, as the dispatcher registers it.
struct CommandHandler {
    std::string_view name;
    CommandBody body;
};

}  // namespace tillora
