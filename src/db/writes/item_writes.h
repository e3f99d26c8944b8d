#pragma once
// The writes of products: the insert with its stock row, shared by the items commands, the LAN
// item routes and the sample-data seeder, and the changes of the items and categories commands
// and routes. The caller holds the connection inside its own transaction, so a product and its
// stock row are stored together or not at all. Before any statement runs, a cost or selling
// price beyond the bound of stored_amounts.h is refused with k_amount_too_large. The price rule
// of a product (none below 0) is the callers' (services/catalogue/item_prices.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/records/untyped_inputs.h"

namespace tillora::db {

// Inserts the product (its name taken as given) with a stock row at 0; answers the new id. Fails
// with the database's error when the name or barcode is taken.
std::int64_t insert_item(Connection& connection, const ItemInput& item);

// Inserts the product only when no product holds its name or barcode; answers whether it did. The
// caller finds the stored product and gives it its stock row with ensure_stock_row.
bool insert_item_if_new(Connection& connection, const ItemInput& item);

// Replaces the eight editable columns of the product `id` (updated_at stamped); its status and
// stock stay, and an unknown id changes nothing. An update's input (ItemFallbacks::update) has
// no unit or threshold where none was given: no unit fails on the column's NOT NULL, no
// threshold is stored as NULL.
void update_item(Connection& connection, std::int64_t id, const ItemInput& item);

// The path of the product's picture file, or NULL for none; `updated_at` stays.
void set_item_image_path(Connection& connection, std::int64_t id,
                         const std::optional<std::string>& path);

// Every product whose picture path is `from` now has `to` (an imported picture's new place);
// `updated_at` stays.
void repoint_item_images(Connection& connection, const std::string& from, const std::string& to);

// "active" becomes "inactive"; any other status, whatever its text, becomes "active".
void toggle_item_status(Connection& connection, std::int64_t id);

// Every product of the category `from` now bears `to`.
void rename_item_category(Connection& connection, std::string_view from, std::string_view to);

}  // namespace tillora::db
