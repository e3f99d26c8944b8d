// The big catalogue of the benches as SQL for the sqlite3 command: COUNT products in 20
// categories, every tenth inactive, with stock rows that leave a quarter of them low.

export function seededProductsSql(count) {
  return `
    INSERT INTO categories (name) SELECT 'Category ' || value FROM generate_series(1, 20);
    INSERT INTO items (name, category, cost_price, selling_price, unit_type, status, low_stock_threshold, barcode)
      SELECT printf('Product %06d', value), 'Category ' || (value % 20 + 1), value % 500 + 0.25, value % 500 + 10.5,
             CASE value % 3 WHEN 0 THEN 'kg' ELSE 'piece' END, CASE value % 10 WHEN 0 THEN 'inactive' ELSE 'active' END,
             10, printf('200%09d', value)
      FROM generate_series(1, ${count});
    INSERT INTO stock (item_id, current_quantity) SELECT id, id % 40 FROM items;`;
}
