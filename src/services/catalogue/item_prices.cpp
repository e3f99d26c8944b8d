/*
 * Throws at the first negative price, so an item with both below zero is refused for its cost.
 */
#include "services/catalogue/item_prices.h"

#include "util/command_error.h"

namespace tillora {

void require_item_prices(const db::ItemInput& item) {
    if (item.cost_price < 0) throw InputRefusal("Cost price cannot be negative");
    if (item.selling_price < 0) throw InputRefusal("Selling price cannot be negative");
}

}  // namespace tillora
