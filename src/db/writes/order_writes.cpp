/*
 * Writes orders, their tax lines and their sale lines, each insert driven by a column list that
 * ties table columns to the fields of a row struct. An order goes in first, since its key, taxes
 * and lines are stored with the id it answers. Figures are checked before the insert or update
 * that stores them. Later changes are narrow updates, and those that concern the lines too run a
 * second statement on `sales`. Functions of several statements rely on the caller's transaction to
 * be undone as a whole.
 */
#include "db/writes/order_writes.h"

#include "db/query.h"
#include "db/records/order_records.h"
#include "db/writes/row_columns.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

// What a new order is given; `status` and `amount_owed` are not in the list, and set_order_status,
// set_amount_owed and lower_credit_order write them later.
constexpr auto k_order_columns =
    row_columns("orders", column(&OrderBase::date, &OrderRow::date),
                column(&OrderBase::customer_id, &OrderRow::customer_id),
                column(&OrderBase::payment_method, &OrderRow::payment_method),
                column(&OrderBase::subtotal, &OrderRow::subtotal),
                column(&OrderBase::total_amount, &OrderRow::total_amount),
                column(&OrderBase::item_count, &OrderRow::item_count),
                column(&OrderBase::notes, &OrderRow::notes),
                column(&OrderBase::discount_percent, &OrderRow::discount_percent),
                column(&OrderBase::discount_amount, &OrderRow::discount_amount),
                column(&OrderBase::tax_amount, &OrderRow::tax_amount));

// insert_order_tax fills these by position. The rate and the amount are both doubles, so swapping
// them would compile and store each in the other's column.
struct OrderTaxRow {
    std::int64_t order_id = 0;
    std::string_view tax_name;
    double tax_rate = 0.0;
    double tax_amount = 0.0;
};

constexpr auto k_order_tax_columns =
    row_columns("order_taxes", column(&OrderTax::order_id, &OrderTaxRow::order_id),
                column(&OrderTax::tax_name, &OrderTaxRow::tax_name),
                column(&OrderTax::tax_rate, &OrderTaxRow::tax_rate),
                column(&OrderTax::tax_amount, &OrderTaxRow::tax_amount));

// A line of an order or an entry on its own; an entry's update leaves the last two alone, since an
// entry has neither an order nor a line discount. The cost price is the one its line was sold at
// (OrderItem reads it from the line, before the item's own).
constexpr auto k_sale_columns =
    row_columns("sales", column(&SaleLineBase::item_id, &SaleRow::item_id),
                column(&SaleLineBase::date, &SaleRow::date),
                column(&SaleLineBase::quantity, &SaleRow::quantity),
                column(&SaleLineBase::selling_price, &SaleRow::selling_price),
                column(&SaleLineBase::total_amount, &SaleRow::total_amount),
                column(&SaleLineBase::payment_method, &SaleRow::payment_method),
                column(&SaleLineBase::notes, &SaleRow::notes),
                column(&SaleLineBase::customer_id, &SaleRow::customer_id),
                column(&OrderItem::cost_price, &SaleRow::cost_price),
                column(&SaleLineBase::order_id, &SaleRow::order_id),
                column(&SaleLineBase::item_discount, &SaleRow::item_discount));
// Counted by position: the nine run from item_id to cost_price. A column added before order_id
// needs a 10 here, or cost_price drops out of the update of an entry.
constexpr auto k_sale_entry_columns = first_columns<9>(k_sale_columns);

// The quantity first, with its own text; then the money.
void require_storable_sale(const SaleRow& sale) {
    // An absent line discount counts as 0 for the check alone; the row itself is not changed.
    require_storable({sale.quantity}, k_quantity_too_large);
    require_storable({sale.selling_price, sale.total_amount, sale.item_discount.value_or(0.0),
                      sale.cost_price});
}

}  // namespace

// A refused figure throws before the insert, so no order row is left behind.
std::int64_t insert_order(Connection& connection, const OrderRow& order) {
    require_storable({order.subtotal, order.total_amount, order.discount_percent,
                      order.discount_amount, order.tax_amount});
    insert_row(connection, k_order_columns, order);
    return last_insert_id(connection);
}

// Needs the id from insert_order, so it runs after it.
void insert_order_key(Connection& connection, std::string_view order_key, std::int64_t order_id,
                      std::string_view sale_fingerprint) {
    execute(connection,
            "INSERT INTO order_keys (order_key, order_id, sale_fingerprint) VALUES (?1, ?2, ?3)",
            {order_key, order_id, sale_fingerprint});
}

void insert_order_tax(Connection& connection, std::int64_t order_id, std::string_view name,
                      double rate, double amount) {
    require_storable({rate, amount});
    insert_row(connection, k_order_tax_columns, OrderTaxRow{order_id, name, rate, amount});
}

// The rows that carry the order's id go first and the order last, so that none points at a missing
// order. When the order's returns refuse the last statement, the first two have already run, and
// the caller's rollback must bring the tax lines and sale lines back.
void delete_order(Connection& connection, std::int64_t order_id) {
    execute(connection, "DELETE FROM order_taxes WHERE order_id = ?1", {order_id});
    execute(connection, "DELETE FROM sales WHERE order_id = ?1", {order_id});
    execute(connection, "DELETE FROM orders WHERE id = ?1", {order_id});
}

// The method is stored on the order and again on its lines, so both change together or they would
// disagree. Entries without an order have a NULL order_id and are not matched.
void set_order_payment_method(Connection& connection, std::int64_t order_id,
                              std::string_view method) {
    execute(connection,
            "UPDATE orders SET payment_method = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {method, order_id});
    execute(
        connection,
        "UPDATE sales SET payment_method = ?1, updated_at = CURRENT_TIMESTAMP WHERE order_id = ?2",
        {method, order_id});
}

void set_order_status(Connection& connection, std::int64_t order_id, std::string_view status) {
    execute(connection, "UPDATE orders SET status = ?1 WHERE id = ?2", {status, order_id});
}

std::int64_t insert_sale(Connection& connection, const SaleRow& sale) {
    require_storable_sale(sale);
    insert_row(connection, k_sale_columns, sale);
    return last_insert_id(connection);
}

// Writes the nine entry columns, so an order_id or item_discount set in the given row is ignored
// and the stored ones stay. An unknown id changes nothing and is not reported.
void update_sale(Connection& connection, std::int64_t id, const SaleRow& sale) {
    require_storable_sale(sale);
    update_row(connection, k_sale_entry_columns, sale, "updated_at = CURRENT_TIMESTAMP", "id", id);
}

void delete_sale(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM sales WHERE id = ?1", {id});
}

// The caller passes the balance left, not the payment: an order that owes 100 and receives 30 is
// written with 70. The CASE keeps the note when notes are NULL, since || with NULL would yield
// NULL; 'call first' with the note 'paid 30' becomes 'call first | paid 30'.
void lower_credit_order(Connection& connection, std::int64_t order_id, double owed,
                        std::string_view note) {
    require_storable({owed});
    execute(connection,
            "UPDATE orders SET amount_owed = ?1, notes = CASE WHEN notes IS NULL OR notes = '' "
            "THEN ?2 ELSE notes || ' | ' || ?2 END, updated_at = CURRENT_TIMESTAMP WHERE id = ?3",
            {owed, note, order_id});
}

void set_amount_owed(Connection& connection, std::int64_t order_id, double owed) {
    require_storable({owed});
    execute(connection, "UPDATE orders SET amount_owed = ?1 WHERE id = ?2", {owed, order_id});
}

// The caller works out the three figures. An order sold at 100 whose total a payment of 30 had
// lowered to 70 gets total_amount 100 and amount_owed 70. Neither notes nor `updated_at` change.
void restore_sold_figures(Connection& connection, std::int64_t order_id, double subtotal,
                          double total_amount, double owed) {
    execute(connection,
            "UPDATE orders SET subtotal = ?1, total_amount = ?2, amount_owed = ?3 WHERE id = ?4",
            {subtotal, total_amount, owed, order_id});
}

}  // namespace tillora::db
