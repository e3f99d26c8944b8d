#pragma once
// The command families whose bodies exist. Each family file gives its handlers; set-up registers
// them all with the dispatcher.

#include <vector>

#include "commands/command_context.h"

namespace tillora {

const std::vector<CommandHandler>& print_commands();

}  // namespace tillora
