/*
 * Builds the compound forms of an order: its lines as one readable text, such as "Tea x2, Oil
 * x1.5", and its JSON object with lines and taxes nested inside.
 */
#include "db/records/order_records.h"

#include "util/number_text.h"

namespace tillora::db {

std::string item_quantity_text(const ItemQuantity& line) {
    return line.item_name + " x" + quantity_text(line.quantity);
}

std::string item_quantity_texts(const std::vector<ItemQuantity>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += ", ";
        text += item_quantity_text(lines[i]);
    }
    return text;
}

std::optional<std::string> item_quantity_text_from_row(const Row& row) {
    ItemQuantity line;
    try {
        line.item_name = row.text("item_name");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // A separate try keeps the name already read: "Tea" with an unreadable quantity gives "Tea
    // x0".
    try {
        line.quantity = row.real("quantity");
    } catch (const std::exception&) {
        line.quantity = 0.0;
    }
    return item_quantity_text(line);
}

json order_with_items_to_json(const Order& order, const std::vector<OrderItem>& items,
                              const std::vector<OrderTax>& taxes) {
    // The order's own fields go in first; the two lists are then added under keys that no field
    // uses.
    json object = record_to_json(order);
    object["items"] = records_to_json(items);
    object["taxes"] = records_to_json(taxes);
    return object;
}

}  // namespace tillora::db
