#include "app/setup.h"

#include <fmt/format.h>

#include <cstdlib>
#include <thread>

#include "app/command_table.h"
#include "db/init_database.h"
#include "util/app_identity.h"
#include "util/command_error.h"
#include "util/private_files.h"
#include "util/xdg_folders.h"

namespace tillora {

namespace fs = std::filesystem;

std::vector<CommandHandler> all_command_handlers() {
    std::vector<CommandHandler> handlers;
    for (const CommandSpec& spec : command_table()) {
        if (spec.body) handlers.push_back({spec.name, spec.body});
    }
    return handlers;
}

App::App(const fs::path& app_data, PlatformServices& platform)
    : m_paths(AppPaths::under(app_data)),
      m_workers(std::max(4u, std::thread::hardware_concurrency())),
      m_platform(platform) {}

App::~App() { m_workers.join(); }

void App::register_commands(const std::vector<CommandHandler>& handlers) {
    m_dispatcher = std::make_unique<Dispatcher>(m_state, m_paths, m_workers, handlers, m_platform);
}

fs::path default_app_data_folder() {
    if (auto data = xdg_base_folder(XdgBase::data)) return *data / k_app_identifier;
    throw CommandError(
        "Failed to setup app: error encountered during setup hook: "
        "no home folder to hold the application data");
}

namespace {

// The data folder is the shop, and only its user may read it: the folders are made 0700 and the
// database with its side files 0600, also where an earlier release left them open to everyone.
// SQLite gives the side files it creates the rights of the database file. The folders of the
// shop's files (pictures, logos, backups, ...) are tightened with their content where they exist;
// the commands that write into them make the missing ones private.
void make_data_private(const AppPaths& paths) {
    make_private_folder(paths.app_data);
    make_private_folder(paths.data);
    create_private_file(paths.database);
    for (const char* suffix : {"-wal", "-shm"}) make_file_private(paths.database.string() + suffix);
    for (const fs::path& folder : paths.file_folders()) make_folder_tree_private(folder);
}

}  // namespace

DeveloperTools developer_tools_from_arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == k_developer_tools_option) return DeveloperTools::on;
    }
    return DeveloperTools::off;
}

std::unique_ptr<App> setup_app(const fs::path& app_data, PlatformServices& platform,
                               DeveloperTools developer_tools) {
    auto app = std::make_unique<App>(app_data, platform);
    try {
        make_data_private(app->paths());
    } catch (const CommandError& error) {
        throw CommandError(fmt::format(
            "Failed to setup app: error encountered during setup hook: {}", error.what()));
    }
    SharedState& state = app->state();
    state.developer_tools = developer_tools;
    state.pool = db::init_database(db::database_url(app->paths().database.string()));
    // The print store and the LAN server switch start empty and stopped.
    state.gdrive.endpoints =
        google_endpoints_from(std::getenv(std::string(k_google_endpoints_variable).c_str()));
    {
        MutexLock lock(state.gdrive.mutex);
        state.gdrive.credentials_dir = app->paths().credentials;
        load_gdrive_service(state.gdrive);
    }
    app->register_commands(all_command_handlers());
    return app;
}

}  // namespace tillora
