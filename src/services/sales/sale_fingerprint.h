#pragma once
// What makes two sends of one checkout the same sale: its lines (item, quantity, price, line
// discount, the catalogue price a custom price replaced), its customer, payment method, notes,
// order discount and the taxes that count, each as the order would store it. The date is left
// out: a till that sends its checkout again after midnight still means the sale it made.
//
// Stored with the checkout's key, so that a key sent again with a changed cart is told apart
// from a repeat after a lost answer, whatever has happened to the order's rows since.

#include <string>

#include "db/records/untyped_inputs.h"

namespace tillora {

// 64 lower-case hexadecimal digits; equal for two inputs exactly when they are the same sale.
std::string sale_fingerprint(const db::OrderInput& order);

}  // namespace tillora
