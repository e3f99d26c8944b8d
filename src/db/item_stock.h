#pragma once
// The sold product as the order and sale commands check it: its catalogue fields and its stock,
// read in one query. A product without a stock row has stock 0.

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"

namespace tillora::db {

struct ItemStock {
    std::string name;
    double cost_price = 0.0;
    double selling_price = 0.0;
    std::string unit_type;  // "piece" when the column is NULL or not a text
    double stock = 0.0;     // 0 when the value is not a number
};

// Nothing when no item has the id. A name or price that cannot be read fails with the row
// reader's text.
std::optional<ItemStock> read_item_stock(Connection& connection, std::int64_t item_id);

// The item's catalogue name, or nothing when the item is gone.
std::optional<std::string> read_item_name(Connection& connection, std::int64_t item_id);

}  // namespace tillora::db
