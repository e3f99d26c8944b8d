/*
 * Reads a product with its stock, or its name alone, by item id. The stock read is lenient about
 * the unit and the quantity, whose storage class is checked first, but not about the name and
 * prices.
 */
#include "db/item_stock.h"

#include "db/query.h"

namespace tillora::db {

std::optional<ItemStock> read_item_stock(Connection& connection, std::int64_t item_id) {
    // The LEFT JOIN returns the item even when it has no stock row; an inner join would make it
    // look like an unknown id.
    return fetch_optional(
        connection,
        "SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM items i LEFT JOIN stock s ON "
        "i.id = s.item_id "
        "WHERE i.id = ?1",
        {item_id}, [](const Row& row) {
            ItemStock item;
            item.name = row.text("name");
            item.cost_price = row.real("cost_price");
            item.selling_price = row.real("selling_price");
            const int unit = row.index_of("unit_type");
            item.unit_type = row.storage_class(unit) == SQLITE_TEXT ? row.text_at(unit) : "piece";
            const int stock = row.index_of("stock");
            // COALESCE's fallback 0.0 is itself a REAL, so a missing stock row passes this check
            // and reads as 0. A text value fails it and leaves the default 0.
            if (row.storage_class(stock) == SQLITE_FLOAT)
                item.stock = row.read_real(stock, "stock").value_or(0.0);
            return item;
        });
}

std::optional<std::string> read_item_name(Connection& connection, std::int64_t item_id) {
    return fetch_optional(connection, "SELECT name FROM items WHERE id = ?1", {item_id},
                          [](const Row& row) { return row.text("name"); });
}

}  // namespace tillora::db
