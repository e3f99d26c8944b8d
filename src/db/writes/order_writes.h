#pragma once
// The writes of orders, their tax lines and sale lines, shared by the order, sale, return and
// credit commands and the sample-data seeder. The caller holds the transaction; a failure throws
// DbError with the database's message. A figure beyond the bound of stored_amounts.h is refused
// with k_quantity_too_large (a sale's quantity) or k_amount_too_large (every other figure).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// The columns an order is created with; status, the single-tax columns and the timestamps take
// their defaults.
struct OrderRow {
    std::string_view date;
    std::optional<std::int64_t> customer_id;
    std::string_view payment_method;
    double subtotal = 0.0;
    double total_amount = 0.0;
    std::int64_t item_count = 0;
    std::optional<std::string> notes;
    double discount_percent = 0.0;
    double discount_amount = 0.0;
    double tax_amount = 0.0;
};

// Answers the new order's id.
std::int64_t insert_order(Connection& connection, const OrderRow& order);

// Files the order under the till's checkout key, with the fingerprint of the sale it was sent
// with (services/sales/sale_fingerprint.h).
void insert_order_key(Connection& connection, std::string_view order_key, std::int64_t order_id,
                      std::string_view sale_fingerprint);

void insert_order_tax(Connection& connection, std::int64_t order_id, std::string_view name,
                      double rate, double amount);

// Removes the order with its tax lines and sale lines. Stock and cash book are the caller's; an
// order that has returns is refused by their foreign key.
void delete_order(Connection& connection, std::int64_t order_id);

// The order and every one of its sale lines take the payment method.
void set_order_payment_method(Connection& connection, std::int64_t order_id,
                              std::string_view method);

// A return changes no column of its order but the status, so `updated_at` keeps the order's own
// last change.
void set_order_status(Connection& connection, std::int64_t order_id, std::string_view status);

// One `sales` row: a line of an order (with `order_id`) or a single sale entry (without).
struct SaleRow {
    std::int64_t item_id = 0;
    std::string_view date;
    double quantity = 0.0;
    double selling_price = 0.0;
    double total_amount = 0.0;
    std::string_view payment_method;
    std::optional<std::string> notes;
    std::optional<std::int64_t> customer_id;
    std::optional<std::int64_t> order_id;
    std::optional<double> item_discount = 0.0;
    // The item's cost price when the goods were sold: the cost of goods of the sale's day.
    double cost_price = 0.0;
};

// Answers the new row's id.
std::int64_t insert_sale(Connection& connection, const SaleRow& sale);

// Replaces a single sale entry's values, its cost price included, and stamps `updated_at`. Its
// `order_id` and `item_discount` are not written: an entry on its own has neither.
void update_sale(Connection& connection, std::int64_t id, const SaleRow& sale);

// Removes one sale entry; its stock and cash-book row are the caller's.
void delete_sale(Connection& connection, std::int64_t id);

// A payment on a credit order, by the credit payments and the seeder: the order now owes `owed`
// (0 once it is paid in full) and the note is appended to an existing `notes` text after " | ";
// empty or NULL notes become the note. The order keeps "credit", so the day it was sold keeps a
// credit sale; what it sold and its lines are not touched.
void lower_credit_order(Connection& connection, std::int64_t order_id, double owed,
                        std::string_view note);

// A return took goods back that were not paid for: the order now owes `owed`. Like the status a
// return sets, `updated_at` keeps the order's own last change.
void set_amount_owed(Connection& connection, std::int64_t order_id, double owed);

// The upgrade of a file whose part payments lowered what the order sold: the order's sold
// figures are put back and what it owed moves to its own column.
void restore_sold_figures(Connection& connection, std::int64_t order_id, double subtotal,
                          double total_amount, double owed);

}  // namespace tillora::db
