/*
 * Fills a database with a few days of figures around 2024-05-17 for report tests. Stored totals
 * and their detail rows disagree in places, and so do business dates and creation times, so a
 * report's result shows which of them it read. Order 1, for example, is dated 2024-05-16 but
 * created a day later, and claims 99 items while having two sales rows.
 */
#include "support/report_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/query.h"

namespace tillora::testing {

void seed_report_days(db::DbPool& pool) {
    auto connection = pool.acquire();
    // Items go in first, since the script's stock, sales and production rows refer to them.
    db::execute(*connection, R"(
INSERT INTO items (id, name, category, cost_price, selling_price, low_stock_threshold, created_at)
  VALUES (1, 'Bread', 'Bakery', 1, 2, NULL, '2024-05-17 08:00:00'),
         (2, 'Cake', 'Bakery', 3, 5, 4, '2024-05-16 08:00:00'),
         (3, 'Gone', 'Bakery', 1, 1, 1, '2024-05-01 08:00:00');
)");
    const char* script = R"(
INSERT INTO stock (item_id, current_quantity) VALUES (1, 12.5), (2, 12);
INSERT INTO customers (id, name, phone, created_at) VALUES (1, 'Ann', '0300', '2024-05-17 09:00:00'),
  (2, 'Left', '0301', '2024-05-01 09:00:00');
INSERT INTO orders (id, date, customer_id, payment_method, subtotal, total_amount, item_count,
  tax_amount, created_at) VALUES
  (1, '2024-05-16', 1, 'cash', 10, 10, 99, 0.5, '2024-05-17 20:00:00'),
  (2, '2024-05-17', NULL, 'credit', 4, 4, 0, NULL, '2024-05-17 07:00:00'),
  (3, '2024-05-10', 2, 'cash', 1, 1, 0, 0, '2024-05-10 07:00:00');
INSERT INTO sales (id, item_id, date, quantity, selling_price, total_amount, payment_method,
  customer_id, order_id, created_at) VALUES
  (1, 1, '2024-05-16', 2, 2, 4, 'cash', 1, 1, '2024-05-17 20:00:00'),
  (2, 2, '2024-05-16', 1, 5, 5, 'cash', 1, 1, '2024-05-16 10:00:00'),
  (3, 1, '2024-05-17', 2, 2, 4, 'credit', NULL, 2, '2024-05-17 07:00:00'),
  (4, 1, '2024-05-17', 1, 2, 2, 'online', 2, NULL, '2024-05-17 11:00:00'),
  (5, 3, '2024-05-17', 1, 1, 1, 'cash', NULL, NULL, '2024-05-17 12:00:00');
INSERT INTO production (id, item_id, date, quantity, total_cost, created_at) VALUES
  (1, 1, '2024-05-17', 10, 5, '2024-05-17 06:00:00'),
  (2, 3, '2024-05-17', 1, 1, '2024-05-17 06:30:00');
INSERT INTO cash_flow (id, date, type, category, amount, created_at) VALUES
  (1, '2024-05-16', 'IN', NULL, 4, '2024-05-18 10:00:00'),
  (2, '2024-05-17', 'OUT', 'Rent', 3, '2024-05-17 10:00:00'),
  (3, '2024-05-17', 'IN', 'Sale', 2, '2024-05-17 11:00:00');
INSERT INTO returns (id, order_id, return_date, return_type, total_amount, created_at) VALUES
  (1, 1, '2024-05-17', 'partial', 11.5, '2024-05-17 13:00:00'),
  (2, 2, '2024-05-17', 'full', 4.125, '2024-05-17 14:00:00'),
  (3, 3, '2024-05-17', 'full', 1, '2024-05-17 15:00:00');
INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, total_amount) VALUES
  (1, 1, 'Bread', 2, 2, 4), (1, 2, 'Cake', 1.5, 4, 6);
PRAGMA foreign_keys = OFF;
DELETE FROM items WHERE id = 3;
DELETE FROM customers WHERE id = 2;
DELETE FROM orders WHERE id = 3;
PRAGMA foreign_keys = ON;
)";
    // sqlite3_exec stops at the first failing statement. ASSERT_EQ leaves only this function, so
    // the caller still continues.
    ASSERT_EQ(sqlite3_exec(connection->handle(), script, nullptr, nullptr, nullptr), SQLITE_OK);
}

}  // namespace tillora::testing
