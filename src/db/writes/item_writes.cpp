#include "db/writes/item_writes.h"

#include <string>

#include "db/query.h"
#include "db/writes/stock_writes.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

// The heads differ on purpose: a product form refuses a taken name, the seeder keeps the stored
// product of that name.
constexpr std::string_view k_insert_head = "INSERT INTO items";
constexpr std::string_view k_insert_if_new_head = "INSERT OR IGNORE INTO items";
constexpr std::string_view k_item_columns =
    " (name, category, cost_price, selling_price, unit_type, low_stock_threshold, barcode, image_path) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

std::int64_t run_insert(Connection& connection, std::string_view head, const ItemInput& item) {
    require_storable({item.cost_price, item.selling_price});
    return execute(connection, std::string(head) + std::string(k_item_columns),
                   {item.name, item.category, item.cost_price, item.selling_price, item.unit_type,
                    item.low_stock_threshold, item.barcode, item.image_path});
}

}  // namespace

std::int64_t insert_item(Connection& connection, const ItemInput& item) {
    run_insert(connection, k_insert_head, item);
    const std::int64_t id = last_insert_id(connection);
    ensure_stock_row(connection, id);
    return id;
}

bool insert_item_if_new(Connection& connection, const ItemInput& item) {
    return run_insert(connection, k_insert_if_new_head, item) > 0;
}

void update_item(Connection& connection, std::int64_t id, const ItemInput& item,
                 const std::optional<std::string>& unit_type, std::optional<std::int64_t> low_stock_threshold) {
    require_storable({item.cost_price, item.selling_price});
    execute(connection,
            "UPDATE items SET name=?1, category=?2, cost_price=?3, selling_price=?4, unit_type=?5, "
            "low_stock_threshold=?6, barcode=?7, image_path=?8, updated_at=CURRENT_TIMESTAMP WHERE id=?9",
            {item.name, item.category, item.cost_price, item.selling_price, unit_type, low_stock_threshold,
             item.barcode, item.image_path, id});
}

void toggle_item_status(Connection& connection, std::int64_t id) {
    execute(connection,
            "UPDATE items SET status = CASE WHEN status = 'active' THEN 'inactive' ELSE 'active' END, "
            "updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
            {id});
}

void rename_item_category(Connection& connection, std::string_view from, std::string_view to) {
    execute(connection, "UPDATE items SET category = ?1 WHERE category = ?2", {to, from});
}

}  // namespace tillora::db
