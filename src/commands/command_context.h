#pragma once
// What a command body receives besides its arguments: the shared states registered at set-up and
// the folders of this terminal. Bodies run on worker threads (the synchronous few on the main
// thread); every shared state guards itself.

#include <filesystem>
#include <memory>
#include <string_view>

#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/platform.h"
#include "db/pool.h"
#include "services/gdrive/gdrive_service.h"
#include "services/lan_server/lan_server_state.h"
#include "services/pin_throttle.h"
#include "services/print_store.h"

namespace tillora {

// The per-user folders, all fixed at set-up.
struct AppPaths {
    std::filesystem::path app_data;     // holds connection-config.json and the folders below
    std::filesystem::path data;         // app_data/data
    std::filesystem::path database;     // app_data/data/business.db
    std::filesystem::path credentials;  // app_data/credentials
    std::filesystem::path product_images;  // app_data/product_images: one file per product picture
    std::filesystem::path temp;            // app_data/temp: the print preview file

    static AppPaths under(const std::filesystem::path& app_data);
};

// Whether the developer commands (emptying the shop, sample data) may run. The desktop program
// starts with them off, so that no page script can wipe a shop; the test host turns them on.
enum class DeveloperTools { off, on };

// The shared states, created in this order by set-up and alive until the process ends.
struct SharedState {
    std::shared_ptr<db::DbPool> pool;
    PrintStore store;
    LanServerState server_state;
    GdriveService gdrive;
    PinThrottle pin_throttle;
    DeveloperTools developer_tools = DeveloperTools::off;
};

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
