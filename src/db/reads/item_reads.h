#pragma once
// The items family's reads, each written once for the terminal's item, inventory, picture and
// production commands and the LAN server's item, stock, picture and production routes, so that a
// till and the server answer from the same statement: the product lists and lookups with each
// product's stock, the stock levels and stock lines, the low-stock list, the holders of a name or
// a barcode that the product form's checks look up, and a product's cost price and picture path. A
// product without a stock row reads its stock as 0.0 everywhere. The category list that the product
// form offers is read with the categories (category_reads.h).
//
// A list is mostly shared as its statement: the commands read its rows into their typed records,
// the routes answer them as read, every column as stored. The low-stock list and its head are
// answered alike on both roads, so they are read here into their records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/records/catalogue_records.h"

namespace tillora::db {

// Every product (`items` columns and `stock`), by category and then name.
const std::string& items_sql();

// The active products, by category and then name.
const std::string& active_items_sql();

// The product with the id ?1, whatever its status.
const std::string& item_by_id_sql();

// The active product whose barcode is exactly ?1.
const std::string& active_item_by_barcode_sql();

// The first ten active products, by name, whose barcode is LIKE ?1; the caller makes the pattern
// (the command matches a prefix, the route the text anywhere).
const std::string& active_items_by_barcode_like_sql();

// The products created on the date ?1.
const std::string& items_created_on_sql();

// The product with the id ?1 (`items` columns and `current_quantity`), whatever its status.
const std::string& item_quantity_by_id_sql();

// The active products' stock levels (`StockLevel` columns: the stock row's last change, else the
// product's creation), by category and then name.
const std::string& stock_levels_sql();

// {cost_price, stock} of the product ?1, whatever its status.
const std::string& item_cost_and_stock_sql();

// The active products at or under their low-stock threshold (`items` columns and
// `current_quantity`), by name.
const std::string& low_item_quantities_sql();

// The active products at or under their low-stock threshold, lowest stock first; products without
// a stock row sort first and a NULL threshold never counts as low.
std::vector<ItemStock> read_low_stock(Connection& connection);

// {"items": the first LIMIT products of that list, "count": the length of the whole list}, read in
// one snapshot so that the two agree.
json read_low_stock_head(Connection& connection, std::int64_t limit);

// {id} of a product whose name is ?1 under LOWER (which folds A to Z only), of any status.
const std::string& item_named_sql();

// {id} of a product other than ?2 whose name is ?1 under LOWER, of any status.
const std::string& other_item_named_sql();

// {name} of an active product whose barcode is ?1.
const std::string& active_barcode_holder_sql();

// {name} of a product other than ?2, of any status, whose barcode is ?1.
const std::string& other_barcode_holder_sql();

// {cost_price, name} of the product ?1, whatever its status.
const std::string& item_cost_sql();

// The product's cost price (0 when it holds no real number), or nothing when no product has the
// id: what the LAN server's stock and production routes charge a quantity at.
std::optional<double> read_item_cost(Connection& connection, std::int64_t item_id);

// {image_path} of the product ?1, whatever its status.
const std::string& item_image_path_sql();

}  // namespace tillora::db
