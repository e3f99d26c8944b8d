#include "db/writes/order_writes.h"

#include "db/query.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

// The quantity first, with its own text; then the money.
void require_storable_sale(const SaleRow& sale) {
    require_storable({sale.quantity}, k_quantity_too_large);
    require_storable({sale.selling_price, sale.total_amount, sale.item_discount.value_or(0.0)});
}

}  // namespace

std::int64_t insert_order(Connection& connection, const OrderRow& order) {
    require_storable(
        {order.subtotal, order.total_amount, order.discount_percent, order.discount_amount, order.tax_amount});
    execute(connection,
            "INSERT INTO orders (date, customer_id, payment_method, subtotal, total_amount, item_count, notes, "
            "discount_percent, discount_amount, tax_amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            {order.date, order.customer_id, order.payment_method, order.subtotal, order.total_amount,
             order.item_count, order.notes, order.discount_percent, order.discount_amount, order.tax_amount});
    return last_insert_id(connection);
}

void insert_order_tax(Connection& connection, std::int64_t order_id, std::string_view name, double rate,
                      double amount) {
    require_storable({rate, amount});
    execute(connection, "INSERT INTO order_taxes (order_id, tax_name, tax_rate, tax_amount) VALUES (?1, ?2, ?3, ?4)",
            {order_id, name, rate, amount});
}

void delete_order(Connection& connection, std::int64_t order_id) {
    execute(connection, "DELETE FROM order_taxes WHERE order_id = ?1", {order_id});
    execute(connection, "DELETE FROM sales WHERE order_id = ?1", {order_id});
    execute(connection, "DELETE FROM orders WHERE id = ?1", {order_id});
}

void set_order_payment_method(Connection& connection, std::int64_t order_id, std::string_view method) {
    execute(connection, "UPDATE orders SET payment_method = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {method, order_id});
    execute(connection, "UPDATE sales SET payment_method = ?1, updated_at = CURRENT_TIMESTAMP WHERE order_id = ?2",
            {method, order_id});
}

void set_order_status(Connection& connection, std::int64_t order_id, std::string_view status) {
    execute(connection, "UPDATE orders SET status = ?1 WHERE id = ?2", {status, order_id});
}

void set_order_status_stamped(Connection& connection, std::int64_t order_id, std::string_view status) {
    execute(connection, "UPDATE orders SET status = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {status, order_id});
}

std::int64_t insert_sale(Connection& connection, const SaleRow& sale) {
    require_storable_sale(sale);
    execute(connection,
            "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, payment_method, notes, "
            "customer_id, order_id, item_discount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            {sale.item_id, sale.date, sale.quantity, sale.selling_price, sale.total_amount, sale.payment_method,
             sale.notes, sale.customer_id, sale.order_id, sale.item_discount});
    return last_insert_id(connection);
}

void update_sale(Connection& connection, std::int64_t id, const SaleRow& sale) {
    require_storable_sale(sale);
    execute(connection,
            "UPDATE sales SET item_id = ?1, date = ?2, quantity = ?3, selling_price = ?4, total_amount = ?5, "
            "payment_method = ?6, notes = ?7, customer_id = ?8, updated_at = CURRENT_TIMESTAMP WHERE id = ?9",
            {sale.item_id, sale.date, sale.quantity, sale.selling_price, sale.total_amount, sale.payment_method,
             sale.notes, sale.customer_id, id});
}

void delete_sale(Connection& connection, std::int64_t id) {
    execute(connection, "DELETE FROM sales WHERE id = ?1", {id});
}

void settle_credit_order(Connection& connection, std::int64_t order_id, std::string_view note) {
    execute(connection,
            "UPDATE orders SET payment_method = 'cash', notes = CASE WHEN notes IS NULL OR notes = '' THEN ?1 "
            "ELSE notes || ' | ' || ?1 END, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {note, order_id});
    execute(connection,
            "UPDATE sales SET payment_method = 'cash', notes = CASE WHEN notes IS NULL OR notes = '' THEN ?1 "
            "ELSE notes || ' | ' || ?1 END, updated_at = CURRENT_TIMESTAMP WHERE order_id = ?2",
            {note, order_id});
}

void lower_credit_order(Connection& connection, std::int64_t order_id, double subtotal, double total_amount,
                        std::string_view note) {
    require_storable({subtotal, total_amount});
    execute(connection,
            "UPDATE orders SET total_amount = ?1, subtotal = ?2, notes = CASE WHEN notes IS NULL OR notes = '' "
            "THEN ?3 ELSE notes || ' | ' || ?3 END, updated_at = CURRENT_TIMESTAMP WHERE id = ?4",
            {total_amount, subtotal, note, order_id});
}

}  // namespace tillora::db
