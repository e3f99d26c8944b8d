#pragma once
// The insert of a product with its stock row, shared by the items commands and the sample-data
// seeder. The caller holds the connection inside its own transaction, so the product and its stock
// row are stored together or not at all.

#include <cstdint>

#include "db/connection.h"
#include "db/records/untyped_inputs.h"

namespace tillora::db {

// Inserts the product (its name taken as given) with a stock row at 0; answers the new id. Fails
// with the database's error when the name or barcode is taken.
std::int64_t insert_item(Connection& connection, const ItemInput& item);

// Inserts the product only when no product holds its name or barcode; answers whether it did. The
// caller finds the stored product and gives it its stock row with ensure_stock_row.
bool insert_item_if_new(Connection& connection, const ItemInput& item);

}  // namespace tillora::db
