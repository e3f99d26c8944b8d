#pragma once
// The command families whose bodies exist. Each family file gives its handlers; set-up registers
// them all with the dispatcher.

#include <vector>

#include "commands/command_context.h"

namespace tillora {

const std::vector<CommandHandler>& print_commands();
const std::vector<CommandHandler>& app_commands();
const std::vector<CommandHandler>& connection_commands();
const std::vector<CommandHandler>& dev_commands();
const std::vector<CommandHandler>& items_commands();
const std::vector<CommandHandler>& item_image_commands();
const std::vector<CommandHandler>& categories_commands();
const std::vector<CommandHandler>& inventory_commands();
const std::vector<CommandHandler>& production_commands();
const std::vector<CommandHandler>& taxes_commands();
const std::vector<CommandHandler>& orders_commands();
const std::vector<CommandHandler>& order_change_commands();
const std::vector<CommandHandler>& order_query_commands();
const std::vector<CommandHandler>& sales_commands();
const std::vector<CommandHandler>& sale_query_commands();

}  // namespace tillora
