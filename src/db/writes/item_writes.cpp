/*
 * Stores products and changes them in place. Inserts and updates share one column list and one
 * price check, which runs before the statement. A plain insert goes on to give the product its
 * stock row, while the insert that skips a taken name leaves that to its caller. The picture,
 * status and category changes are single statements that go around the list.
 */
#include "db/writes/item_writes.h"

#include <string>

#include "db/query.h"
#include "db/records/catalogue_records.h"
#include "db/writes/row_columns.h"
#include "db/writes/stock_writes.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

// Serves both the insert and the update, so a column added here is written by both. Status is left
// out: a new product takes the column's default and an edit cannot change it.
constexpr auto k_item_columns =
    row_columns("items", column(&ItemBase::name, &ItemInput::name),
                column(&ItemBase::category, &ItemInput::category),
                column(&ItemBase::cost_price, &ItemInput::cost_price),
                column(&ItemBase::selling_price, &ItemInput::selling_price),
                column(&ItemBase::unit_type, &ItemInput::unit_type),
                column(&ItemBase::low_stock_threshold, &ItemInput::low_stock_threshold),
                column(&ItemBase::barcode, &ItemInput::barcode),
                column(&ItemBase::image_path, &ItemInput::image_path));

void require_storable_prices(const ItemInput& item) {
    require_storable({item.cost_price, item.selling_price});
}

// The two differ on purpose: a product form refuses a taken name, the seeder keeps the stored
// product of that name.
std::int64_t run_insert(Connection& connection, OnConflict on_conflict, const ItemInput& item) {
    require_storable_prices(item);
    return insert_row(connection, k_item_columns, item, on_conflict);
}

}  // namespace

// The id is read before ensure_stock_row, because an insert made there could replace the
// connection's last insert id. If the stock row fails, the product is already inserted and needs
// the caller's rollback.
std::int64_t insert_item(Connection& connection, const ItemInput& item) {
    run_insert(connection, OnConflict::fail, item);
    const std::int64_t id = last_insert_id(connection);
    ensure_stock_row(connection, id);
    return id;
}

// Creates no stock row even when it answers true.
bool insert_item_if_new(Connection& connection, const ItemInput& item) {
    return run_insert(connection, OnConflict::ignore, item) > 0;
}

void update_item(Connection& connection, std::int64_t id, const ItemInput& item) {
    require_storable_prices(item);
    update_row(connection, k_item_columns, item, "updated_at = CURRENT_TIMESTAMP", "id", id);
}

void set_item_image_path(Connection& connection, std::int64_t id,
                         const std::optional<std::string>& path) {
    execute(connection, "UPDATE items SET image_path = ?1 WHERE id = ?2", {path, id});
}

// Products that share a picture move together in one statement. A NULL path equals nothing in SQL,
// so products without a picture are left alone.
void repoint_item_images(Connection& connection, const std::string& from, const std::string& to) {
    execute(connection, "UPDATE items SET image_path = ?1 WHERE image_path = ?2", {to, from});
}

void toggle_item_status(Connection& connection, std::int64_t id) {
    execute(
        connection,
        "UPDATE items SET status = CASE WHEN status = 'active' THEN 'inactive' ELSE 'active' END, "
        "updated_at = CURRENT_TIMESTAMP WHERE id = ?1",
        {id});
}

// Products refer to their category by its text, so renaming the category row alone would leave
// them under the old name. No match changes nothing.
void rename_item_category(Connection& connection, std::string_view from, std::string_view to) {
    execute(connection, "UPDATE items SET category = ?1 WHERE category = ?2", {to, from});
}

}  // namespace tillora::db
