#pragma once
// Moves of a product's one stock level, shared by the hand adjustments and the production entries.
// Each move is one statement that computes the new level inside the database from the stored one,
// so two commands moving the same product at once never lose either change. The caller holds the
// connection inside its own transaction.

#include <cstdint>

#include "db/connection.h"

namespace tillora {

// Raises the stock by `quantity` without limit (a negative quantity lowers it, even below 0).
void add_stock(db::Connection& connection, std::int64_t item_id, double quantity);

// Lowers the stock by `quantity`, never below 0 (a negative quantity raises it).
void subtract_stock(db::Connection& connection, std::int64_t item_id, double quantity);

// The same two moves on an existing stock row only: a product without one keeps having none, as
// the order and sale commands require (they never create stock rows).
void raise_stock_row(db::Connection& connection, std::int64_t item_id, double quantity);
void lower_stock_row(db::Connection& connection, std::int64_t item_id, double quantity);

// One signed change: a positive delta is added, a negative one subtracted by its magnitude (so
// clamped at 0), and zero changes nothing, not even `last_updated`.
void change_stock(db::Connection& connection, std::int64_t item_id, double delta);

}  // namespace tillora
