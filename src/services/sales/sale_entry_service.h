#pragma once
// Single sale entries, for the terminal's own commands and for the LAN routes alike: one product
// sold on its own, with its stock move and, for money taken at once, its cash-book row. Each
// write runs in one write transaction with its checks, so a refusal or a failure part-way changes
// nothing, and two tills deleting the same entry put its quantity back once. The lines of orders
// are rows of the same table, but changing one alone would leave its order's totals wrong, so they
// are refused here.

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"
#include "util/json_writer.h"

namespace tillora {

// A sale entry as it was stored.
struct SaleEntry {
    std::int64_t id = 0;
    std::int64_t item_id = 0;
    std::string item_name;
    std::string date;
    double quantity = 0.0;
    double selling_price = 0.0;
    double total_amount = 0.0;  // the price times the quantity
    std::string payment_method;
    std::optional<std::string> notes;
    std::optional<std::int64_t> customer_id;
};

// Reads `entry` as sales_create's key of that name. Refuses a missing item, a date that is not a
// real date, a quantity that is not a positive number, a negative price, a payment method other
// than cash, online and credit (sale_checks.h), an unknown item ("Item not found") and short stock
// ("Insufficient stock. Available: {n} {unit}").
SaleEntry create_sale_entry(db::Connection& connection, const json& entry);

// Replaces the entry's values; an item, quantity or date that `entry` does not give keep the
// stored ones. The old quantity goes back to the old item before the new one is checked and
// taken, and the cash-book row follows the payment methods. Refuses "Sale entry not found", an
// order's line, a quantity given as anything but a number, and the checks of a new entry.
SaleEntry update_sale_entry(db::Connection& connection, std::int64_t id, const json& entry);

// Removes the entry, puts its quantity back on stock and removes its cash-book row. Refuses
// "Sale entry not found" and an order's line.
void delete_sale_entry(db::Connection& connection, std::int64_t id);

}  // namespace tillora
