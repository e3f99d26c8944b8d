#include "db/records/order_records.h"

#include <charconv>
#include <cmath>

namespace tillora::db {
namespace {

// Plain decimal, shortest round-trip digits, never an exponent; whole values without a point.
std::string plain_decimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string item_quantity_text(const ItemQuantity& line) {
    return line.item_name + " x" + plain_decimal(line.quantity);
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
    try {
        line.quantity = row.real("quantity");
    } catch (const std::exception&) {
        line.quantity = 0.0;
    }
    return item_quantity_text(line);
}

json order_with_items_to_json(const Order& order, const std::vector<OrderItem>& items,
                              const std::vector<OrderTax>& taxes) {
    json object = record_to_json(order);
    object["items"] = records_to_json(items);
    object["taxes"] = records_to_json(taxes);
    return object;
}

}  // namespace tillora::db
