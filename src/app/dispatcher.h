#pragma once
// Carries one page command to its body: exact-name lookup in the registered handlers, argument
// checks in the command's order, and the run itself, at once on the calling (main) thread for the
// synchronous few and as a task on the worker pool for all others. Every invocation is answered
// exactly once through its responder. On a client terminal a command with a forwarding row is
// sent to the LAN server after its argument checks instead of running its body
// (client_forwarding.h); the request then waits on a thread of the dispatcher's own, never on a
// worker.

#include <boost/asio/thread_pool.hpp>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/command_table.h"
#include "commands/command_context.h"

namespace tillora {

struct CommandResult {
    bool ok = false;
    std::string text;  // the answer's JSON text when ok, else the error text
};

using Responder = std::function<void(CommandResult)>;

class Dispatcher {
  public:
    // Registers the bodies; a name missing from the command table or registered twice throws
    // std::logic_error (a programming error found at start-up). `platform` outlives the dispatcher.
    Dispatcher(SharedState& state, const AppPaths& paths, boost::asio::thread_pool& workers,
               const std::vector<CommandHandler>& handlers,
               PlatformServices& platform = headless_platform());
    // Waits for the forwards still under way.
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // False when the name is not a registered command (the caller then answers
    // "Command {} not found"); true when the command was answered or started. `repeated_keys`
    // are the keys the arguments' text gave twice, as the untrusted JSON reader reports them.
    bool dispatch(std::string_view name, json args, Responder respond,
                  std::vector<std::string> repeated_keys = {});

    // Runs one registered command to its end on the calling thread (tests and the LAN server).
    CommandResult run(const CommandSpec& spec, CommandBody body, const json& args,
                      const std::vector<std::string>& repeated_keys = {});

  private:
    struct Entry {
        const CommandSpec* spec;
        CommandBody body;
    };

    // Checks the arguments; the route when the command is to be forwarded from here.
    const ForwardRoute* checked_route(const CommandSpec& spec, const Arguments& arguments,
                                      std::optional<std::string>& server_url) const;
    CommandResult run_here(CommandBody body, const Arguments& arguments);
    // Sends the command to the server, unless this terminal's PIN lock holds it back.
    CommandResult forward(const ForwardRoute& route, const Arguments& arguments,
                          const std::string& server_url);
    void run_task(Entry entry, json args, std::vector<std::string> repeated_keys,
                  Responder respond);

    SharedState& m_state;
    const AppPaths& m_paths;
    boost::asio::thread_pool& m_workers;
    boost::asio::thread_pool m_forwards;
    PlatformServices& m_platform;
    std::unordered_map<std::string_view, Entry> m_entries;
};

// The text with which an unknown name is refused.
std::string command_not_found_text(std::string_view name);

}  // namespace tillora
