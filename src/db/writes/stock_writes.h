#pragma once
// Moves of a product's one stock level, shared by the hand adjustments, the production entries
// and the sample-data seeder. Each move is one statement that computes the new level inside the
// database from the stored one, so two commands moving the same product at once never lose either
// change. A move whose new level would lie beyond the bound of stored_amounts.h is refused with
// k_quantity_too_large. The caller holds the connection inside its own transaction, which a
// refused move leaves for the caller to roll back.

#include <cstdint>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// A product saved before its stock row existed (or whose row was lost) gets one at 0, so that a
// move is stored instead of answering a figure that never reached the database.
void ensure_stock_row(Connection& connection, std::int64_t item_id);

// Raises the stock by `quantity` up to that bound (a negative quantity lowers it, even below 0).
void add_stock(Connection& connection, std::int64_t item_id, double quantity);

// Lowers the stock by `quantity`, never below 0 (a negative quantity raises it).
void subtract_stock(Connection& connection, std::int64_t item_id, double quantity);

// The same two moves on an existing stock row only: a product without one keeps having none, as
// the order and sale commands require (they never create stock rows).
void raise_stock_row(Connection& connection, std::int64_t item_id, double quantity);
void lower_stock_row(Connection& connection, std::int64_t item_id, double quantity);

// One signed change: a positive delta is added, a negative one subtracted by its magnitude (so
// clamped at 0), and zero changes nothing, not even `last_updated`.
void change_stock(Connection& connection, std::int64_t item_id, double delta);

}  // namespace tillora::db
