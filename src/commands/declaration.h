#pragma once
// How a command family declares its commands. Each family file gives one list, and each entry
// holds everything about one command:
//
//     {"taxes_update", {arg::integer("id"), arg::any("data")}, taxes_update,
//      route::send_arg(route::M::put, "/api/taxes/{id}", "data")},
//
//   1. the name the pages call;
//   2. the arguments, in the order the body reads them (their kinds are checked before it runs);
//   3. the body, or nullptr while the family is not built (the name then answers "not found");
//   4. the client-mode route (client_route.h), or route::local() when it always runs here;
//   5. optionally RunOn::main_thread for the few that answer at once.
//
// The command table and the forwarding table are assembled from these lists (app/command_table.h),
// which refuses at start-up a name declared twice and a route naming an undeclared argument.

#include <optional>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "commands/client_route.h"
#include "commands/command_context.h"

namespace tillora {

enum class RunOn { main_thread, worker };

struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    CommandBody body = nullptr;
    std::optional<ForwardRoute> route;
    RunOn run_on = RunOn::worker;
};

using CommandFamily = std::vector<CommandSpec>;

namespace arg {

inline ArgSpec text(std::string_view key) { return {key, ArgKind::text}; }
inline ArgSpec integer(std::string_view key) { return {key, ArgKind::integer}; }
inline ArgSpec real(std::string_view key) { return {key, ArgKind::real}; }
inline ArgSpec boolean(std::string_view key) { return {key, ArgKind::boolean}; }
inline ArgSpec opt_text(std::string_view key) { return {key, ArgKind::opt_text}; }
inline ArgSpec opt_integer(std::string_view key) { return {key, ArgKind::opt_integer}; }
inline ArgSpec text_list(std::string_view key) { return {key, ArgKind::text_list}; }
inline ArgSpec any(std::string_view key) { return {key, ArgKind::any}; }
inline ArgSpec record(std::string_view key, RecordCheck check) {
    return {key, ArgKind::record, check};
}
// A record whose members may not be given twice in the sent text.
inline ArgSpec unique_record(std::string_view key, RecordCheck check) {
    return {key, ArgKind::record, check, true};
}

}  // namespace arg

namespace route {

// No route: the command always runs on this terminal.
inline std::optional<ForwardRoute> local() { return std::nullopt; }

}  // namespace route
}  // namespace tillora
