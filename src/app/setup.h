#pragma once
// Set-up: everything commands rely on, built once before the first command is handled. The
// application data folder is resolved by the caller (the desktop shell from the XDG folders, the
// test host from its command line).

#include <boost/asio/thread_pool.hpp>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/dispatcher.h"
#include "commands/command_context.h"

namespace tillora {

// The running application: folders, worker pool, the four shared states and the dispatcher.
// Created on the main thread; lives until the process ends.
class App {
  public:
    // `platform` outlives the App.
    App(const std::filesystem::path& app_data, PlatformServices& platform);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const AppPaths& paths() const { return m_paths; }
    SharedState& state() { return m_state; }
    Dispatcher& dispatcher() { return *m_dispatcher; }
    boost::asio::thread_pool& workers() { return m_workers; }

    // Called once the shared states exist; commands are handled from then on.
    void register_commands(const std::vector<CommandHandler>& handlers);

  private:
    AppPaths m_paths;
    boost::asio::thread_pool m_workers;
    SharedState m_state;
    PlatformServices& m_platform;
    std::unique_ptr<Dispatcher> m_dispatcher;
};

// The per-user application data folder: $XDG_DATA_HOME/<identifier>, or
// ~/.local/share/<identifier> when XDG_DATA_HOME is unset. Throws CommandError when neither
// XDG_DATA_HOME nor HOME is set.
std::filesystem::path default_app_data_folder();

// Creates the data folder, opens and upgrades the database and registers the shared states, in
// that order. Throws CommandError with the fatal text that ends the program.
std::unique_ptr<App> setup_app(const std::filesystem::path& app_data,
                               PlatformServices& platform = headless_platform(),
                               DeveloperTools developer_tools = DeveloperTools::off);

// The command-line option that turns the developer tools on in the desktop program.
inline constexpr std::string_view k_developer_tools_option = "--developer-tools";

// On when the program's arguments (after argv[0]) hold k_developer_tools_option.
DeveloperTools developer_tools_from_arguments(int argc, char** argv);

// The body of every declared command that has one, for the dispatcher.
std::vector<CommandHandler> all_command_handlers();

}  // namespace tillora
