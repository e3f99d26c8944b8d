#pragma once
// Catalogue records: products with their stock, stock levels, categories, production
// entries and taxes, with the tax read-back and the single-column getters of the sale commands.
// Fields are declared once in record_fields; readers and writers follow the row and JSON rules of
// record.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "db/records/record.h"
#include "db/row.h"

namespace tillora::db {

// The twelve product fields that `Item` and `ItemStock` share, `id` to `updated_at`.
struct ItemBase {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> category;
    double cost_price = 0.0;
    double selling_price = 0.0;
    std::optional<std::string> unit_type;
    std::optional<std::string> status;
    std::optional<std::int64_t> low_stock_threshold;
    std::optional<std::string> barcode;
    std::optional<std::string> image_path;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};

template <>
inline constexpr auto record_fields<ItemBase> = std::make_tuple(
    field("id", &ItemBase::id), field("name", &ItemBase::name),
    field("category", &ItemBase::category), field("cost_price", &ItemBase::cost_price),
    field("selling_price", &ItemBase::selling_price), field("unit_type", &ItemBase::unit_type),
    field("status", &ItemBase::status),
    field("low_stock_threshold", &ItemBase::low_stock_threshold),
    field("barcode", &ItemBase::barcode), field("image_path", &ItemBase::image_path),
    field("created_at", &ItemBase::created_at), field("updated_at", &ItemBase::updated_at));

// A product with its current stock under `stock` (0.0 without a stock row).
struct Item : ItemBase {
    double stock = 0.0;
};

template <>
inline constexpr auto record_fields<Item> = std::tuple_cat(record_fields<ItemBase>,
                                                    std::make_tuple(field("stock", &Item::stock)));

// The same product with its stock under `current_quantity`, the last field.
struct ItemStock : ItemBase {
    double current_quantity = 0.0;
};

template <>
inline constexpr auto record_fields<ItemStock> =
    std::tuple_cat(record_fields<ItemBase>,
                   std::make_tuple(field("current_quantity", &ItemStock::current_quantity)));

// The stock of one active product.
struct StockLevel {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> category;
    std::optional<std::string> unit_type;
    std::optional<std::int64_t> low_stock_threshold;
    double current_quantity = 0.0;
    std::optional<std::string> last_updated;
};

template <>
inline constexpr auto record_fields<StockLevel> = std::make_tuple(
    field("id", &StockLevel::id), field("name", &StockLevel::name),
    field("category", &StockLevel::category), field("unit_type", &StockLevel::unit_type),
    field("low_stock_threshold", &StockLevel::low_stock_threshold),
    field("current_quantity", &StockLevel::current_quantity),
    field("last_updated", &StockLevel::last_updated));

// One row of `categories` without `created_at`; only ever written through category_row_to_json.
struct Category {
    std::int64_t id = 0;
    std::string name;
};

template <>
inline constexpr auto record_fields<Category> = std::make_tuple(field("id", &Category::id),
                                                         field("name", &Category::name));

// One production row with three fields of its product.
struct ProductionEntry {
    std::int64_t id = 0;
    std::int64_t item_id = 0;
    std::string date;
    double quantity = 0.0;
    double total_cost = 0.0;
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::string item_name;
    std::optional<std::string> category;
    std::optional<std::string> unit_type;
};

template <>
inline constexpr auto record_fields<ProductionEntry> = std::make_tuple(
    field("id", &ProductionEntry::id), field("item_id", &ProductionEntry::item_id),
    field("date", &ProductionEntry::date), field("quantity", &ProductionEntry::quantity),
    field("total_cost", &ProductionEntry::total_cost), field("notes", &ProductionEntry::notes),
    field("created_at", &ProductionEntry::created_at),
    field("updated_at", &ProductionEntry::updated_at),
    field("item_name", &ProductionEntry::item_name), field("category", &ProductionEntry::category),
    field("unit_type", &ProductionEntry::unit_type));

// One configurable tax.
struct Tax {
    std::int64_t id = 0;
    std::string name;
    double rate = 0.0;
    std::int64_t enabled = 0;
    std::int64_t sort_order = 0;
    std::optional<std::string> created_at;
};

template <>
inline constexpr auto record_fields<Tax> = std::make_tuple(field("id", &Tax::id),
                                                    field("name", &Tax::name),
                                                    field("rate", &Tax::rate),
                                                    field("enabled", &Tax::enabled),
                                                    field("sort_order", &Tax::sort_order),
                                                    field("created_at", &Tax::created_at));

// ---- named operations -------------------------------------------------------------------------

inline Item item_from_row(const Row& row) { return record_from_row<Item>(row); }
inline json item_to_json(const Item& item) { return record_to_json(item); }

inline ItemStock item_stock_from_row(const Row& row) { return record_from_row<ItemStock>(row); }
inline json item_stock_to_json(const ItemStock& item) { return record_to_json(item); }
// Text form (`inventory_get_by_item`): the object in declaration order, or "null".
inline std::string item_stock_to_json_text(const std::optional<ItemStock>& item) {
    return record_to_json_text(item);
}

inline StockLevel stock_level_from_row(const Row& row) { return record_from_row<StockLevel>(row); }
inline json stock_level_to_json(const StockLevel& level) { return record_to_json(level); }

// {"id": ..., "name": ...} read from a `categories` row (value form).
inline json category_row_to_json(const Row& row) {
    return record_to_json(record_from_row<Category>(row));
}

inline ProductionEntry production_entry_from_row(const Row& row) {
    return record_from_row<ProductionEntry>(row);
}
inline json production_entry_to_json(const ProductionEntry& entry) { return record_to_json(entry); }

inline Tax tax_from_row(const Row& row) { return record_from_row<Tax>(row); }
inline json tax_to_json(const Tax& tax) { return record_to_json(tax); }

// "SELECT * FROM taxes WHERE id = ?1", exactly one row; none fails with the access layer's
// "no rows returned by a query that expected to return at least one row".
Tax fetch_tax_row(DbPool& pool, std::int64_t id);
Tax fetch_tax_row(Connection& connection, std::int64_t id);

// Single-column getters of the sale commands (strict row rules; a failed read throws the access
// layer's text).
std::int64_t row_get_id(const Row& row);
std::string row_get_name(const Row& row);
double row_get_selling_price(const Row& row);

}  // namespace tillora::db
