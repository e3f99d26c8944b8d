#pragma once
// The command table: every name the pages may call, with its argument keys and kinds in the order
// the command reads them, and where it runs. Registration of a family's bodies is checked against
// this table, so a name and its arguments are declared in exactly one place.

#include <string_view>
#include <vector>

#include "commands/arguments.h"

namespace tillora {

enum class RunOn { main_thread, worker };

struct CommandSpec {
    std::string_view name;
    std::vector<ArgSpec> args;
    RunOn run_on = RunOn::worker;
};

const std::vector<CommandSpec>& command_table();

// The entry with exactly this name, or nullptr.
const CommandSpec* find_command_spec(std::string_view name);

}  // namespace tillora
