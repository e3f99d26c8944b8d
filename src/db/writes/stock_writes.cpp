/*
 * Applies stock changes through move, which runs one of two UPDATE texts and checks the level that
 * comes back. The public moves choose only the text and whether a lacking row is created first;
 * change_stock picks between them by sign.
 */
#include "db/writes/stock_writes.h"

#include "db/query.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

// The two moves differ on purpose: an addition stops only at the bound, a subtraction at 0.
constexpr std::string_view k_add_stock =
    "UPDATE stock SET current_quantity = current_quantity + ?1, last_updated = CURRENT_TIMESTAMP "
    "WHERE item_id = ?2 RETURNING CAST(current_quantity AS REAL) AS level";
// With 3 in stock, taking 5 stores 0, not -2, and the missing 2 are not recorded.
constexpr std::string_view k_subtract_stock =
    "UPDATE stock SET current_quantity = MAX(0, current_quantity - ?1), last_updated = "
    "CURRENT_TIMESTAMP "
    "WHERE item_id = ?2 RETURNING CAST(current_quantity AS REAL) AS level";

enum class MissingRow { create, skip };

void move(Connection& connection, std::string_view sql, std::int64_t item_id, double quantity,
          MissingRow missing) {
    // Has to precede the UPDATE, which would otherwise match no row and lose the move.
    if (missing == MissingRow::create) ensure_stock_row(connection, item_id);
    // RETURNING gives the value before the column's REAL affinity applies, hence the cast.
    const auto level = fetch_optional(connection, sql, {quantity, item_id},
                                      [](const Row& row) { return row.real("level"); });
    // The level is empty when no row matched, which skip accepts. It is known only after the
    // UPDATE, so a refusal throws with the row already changed in the caller's transaction.
    if (level) require_storable({*level}, k_quantity_too_large);
}

}  // namespace

void ensure_stock_row(Connection& connection, std::int64_t item_id) {
    execute(connection, "INSERT OR IGNORE INTO stock (item_id, current_quantity) VALUES (?1, 0)",
            {item_id});
}

void add_stock(Connection& connection, std::int64_t item_id, double quantity) {
    move(connection, k_add_stock, item_id, quantity, MissingRow::create);
}

void subtract_stock(Connection& connection, std::int64_t item_id, double quantity) {
    move(connection, k_subtract_stock, item_id, quantity, MissingRow::create);
}

void raise_stock_row(Connection& connection, std::int64_t item_id, double quantity) {
    move(connection, k_add_stock, item_id, quantity, MissingRow::skip);
}

void lower_stock_row(Connection& connection, std::int64_t item_id, double quantity) {
    move(connection, k_subtract_stock, item_id, quantity, MissingRow::skip);
}

void change_stock(Connection& connection, std::int64_t item_id, double delta) {
    // The clamp depends on this choice: at level 3 a delta of -4 ends at 0, while add_stock with
    // -4 would end at -1.
    if (delta > 0) {
        add_stock(connection, item_id, delta);
    } else if (delta < 0) {
        subtract_stock(connection, item_id, -delta);
    }
}

}  // namespace tillora::db
