#pragma once
// The payment method of the cash-book rows that a file from before the column was kept holds.
// Every row was taken for drawer cash then; the rows an order, a single sale or a return wrote
// are given the method of what they book where the text tells which that is.

#include "db/connection.h"

namespace tillora::db {

// Runs in the caller's transaction, after the column was added with its default "cash": an
// order's "Sales" row and the "Sales Return" row of its refund take the order's method, a single
// sale's row the method of the single sale of the same date, amount, item and quantity (each
// sale claimed by one row, the first written first); every other row stays "cash".
void fill_cash_flow_payment_methods(Connection& connection);

}  // namespace tillora::db
