#include "commands/stock_moves.h"

#include "db/query.h"

namespace tillora {
namespace {

// A product saved before its stock row existed (or whose row was lost) gets one at 0 first, so
// that the move is stored instead of answering a figure that never reached the database.
void ensure_stock_row(db::Connection& connection, std::int64_t item_id) {
    db::execute(connection, "INSERT OR IGNORE INTO stock (item_id, current_quantity) VALUES (?1, 0)", {item_id});
}

}  // namespace

void raise_stock_row(db::Connection& connection, std::int64_t item_id, double quantity) {
    db::execute(connection,
                "UPDATE stock SET current_quantity = current_quantity + ?1, last_updated = CURRENT_TIMESTAMP "
                "WHERE item_id = ?2",
                {quantity, item_id});
}

void lower_stock_row(db::Connection& connection, std::int64_t item_id, double quantity) {
    db::execute(connection,
                "UPDATE stock SET current_quantity = MAX(0, current_quantity - ?1), "
                "last_updated = CURRENT_TIMESTAMP WHERE item_id = ?2",
                {quantity, item_id});
}

void add_stock(db::Connection& connection, std::int64_t item_id, double quantity) {
    ensure_stock_row(connection, item_id);
    raise_stock_row(connection, item_id, quantity);
}

void subtract_stock(db::Connection& connection, std::int64_t item_id, double quantity) {
    ensure_stock_row(connection, item_id);
    lower_stock_row(connection, item_id, quantity);
}

void change_stock(db::Connection& connection, std::int64_t item_id, double delta) {
    if (delta > 0) {
        add_stock(connection, item_id, delta);
    } else if (delta < 0) {
        subtract_stock(connection, item_id, -delta);
    }
}

}  // namespace tillora
