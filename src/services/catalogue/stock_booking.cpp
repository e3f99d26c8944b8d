/*
 * Costs a stock entry, records it and raises the product's stock. book_stock replaces the entry's
 * total_cost before two writes that must succeed or fail together.
 */
#include "services/catalogue/stock_booking.h"

#include "db/records/json_keys.h"
#include "db/writes/stock_writes.h"
#include "util/cents.h"
#include "util/command_error.h"

namespace tillora {

std::optional<double> sent_unit_cost(const json& entry) {
    const std::optional<double> unit_cost = db::get_number(entry, "unit_cost");
    if (unit_cost && *unit_cost < 0) throw InputRefusal("Unit cost must not be negative");
    return unit_cost;
}

double stock_cost(double quantity, std::optional<double> unit_cost, double cost_price) {
    // Quantity 3 at a sent 2.50 gives 7.50; with none sent and a cost price of 2.00, 6.00. A sent
    // 0 counts as sent.
    return round_to_cents(quantity * unit_cost.value_or(cost_price));
}

BookedStock book_stock(db::Connection& connection, db::ProductionRow entry,
                       std::optional<double> unit_cost, double cost_price) {
    entry.total_cost = stock_cost(entry.quantity, unit_cost, cost_price);
    const std::int64_t id = db::insert_production(connection, entry);
    db::add_stock(connection, entry.item_id, entry.quantity);
    return {id, entry.total_cost};
}

}  // namespace tillora
