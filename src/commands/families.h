/*
 * Gives the code that builds the command table one accessor per family, so handlers stay private
 * to their source files; a family such as inventory_family() is a function-local static, built on
 * the first call and returned by reference.
 */
#pragma once
// The command families. Each family file declares its commands (declaration.h); the command table
// is assembled from these lists (all_families() in app/command_table.cpp).

#include "commands/declaration.h"

namespace tillora {

const CommandFamily& app_family();
const CommandFamily& connection_family();
const CommandFamily& server_family();
const CommandFamily& print_family();
const CommandFamily& dev_family();
const CommandFamily& categories_family();
// Stock corrections are signed: with 5 in stock, -3 leaves 2, while -6 is refused before anything
// is written.
const CommandFamily& inventory_family();
const CommandFamily& items_family();
const CommandFamily& item_images_family();
const CommandFamily& production_family();
const CommandFamily& taxes_family();
const CommandFamily& settings_family();
const CommandFamily& settings_logos_family();
const CommandFamily& pin_family();
const CommandFamily& pins_family();
const CommandFamily& onboarding_family();
const CommandFamily& orders_family();
// Routed with route::refuse() rather than forwarded, because its handlers change only this
// terminal's own database.
const CommandFamily& order_changes_family();
const CommandFamily& order_queries_family();
const CommandFamily& sales_family();
const CommandFamily& sale_queries_family();
const CommandFamily& customers_family();
const CommandFamily& customer_queries_family();
const CommandFamily& returns_family();
const CommandFamily& credit_family();
const CommandFamily& credit_queries_family();
const CommandFamily& cash_family();
const CommandFamily& reports_family();
const CommandFamily& backup_family();
const CommandFamily& dashboard_family();
const CommandFamily& data_family();
// In a sync, a CommandError for one report becomes that date's error entry and the loop goes on to
// the next.
const CommandFamily& gdrive_family();

}  // namespace tillora
