#pragma once
// The command table: every name the pages may call, assembled from the families' declarations
// (commands/declaration.h), and the forwarding table drawn from the same entries. Assembly checks
// the declarations once, at start-up.

#include <string_view>
#include <vector>

#include "commands/declaration.h"

namespace tillora {

// The entries of these lists, in order. Throws std::logic_error for a name declared twice or a
// route that names an argument its command does not declare.
std::vector<CommandSpec> assemble_command_table(const std::vector<const CommandFamily*>& families);

// Every family's list.
std::vector<const CommandFamily*> all_families();

const std::vector<CommandSpec>& command_table();

// The entry with exactly this name, or nullptr.
const CommandSpec* find_command_spec(std::string_view name);

// The routes of the table, each with its command's name.
const std::vector<ForwardRoute>& forwarding_table();

// The route of this command, or nullptr when it always runs on this terminal.
const ForwardRoute* find_forward_route(std::string_view command);

}  // namespace tillora
