/*
 * Brings a database to the point where the business tables, their indexes and the first rows
 * exist. create_tables works through fixed SQL texts in this order: journal mode, tables, tax
 * tables, indexes, then defaults for settings and categories. The CREATE statements carry IF NOT
 * EXISTS and the defaults go in only where count_rows finds an empty table, so a repeated run
 * leaves a filled database as it is. A table that already exists also keeps its old columns: a
 * column added to these texts reaches new files only, and older ones need an upgrade step for it.
 */
#include "db/schema.h"

#include "db/query.h"
#include "db/writes/category_writes.h"
#include "db/writes/settings_writes.h"

namespace tillora::db {

// A const at namespace scope is private to its file by default; the extern declaration in
// schema.h, included above, is what lets other files link to this text. The view is built from a
// literal at compile time, so it is ready before any dynamic initialisation. In the table, rate
// and sort_order default to 0 and enabled to 1, so a row inserted with just a name is an enabled
// tax with a rate of 0.
const std::string_view k_create_taxes_table = R"(CREATE TABLE IF NOT EXISTS taxes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    rate REAL NOT NULL DEFAULT 0,
    enabled INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

// A row copies the tax's name and rate and has no key into taxes, so renaming, re-rating or
// deleting a tax there leaves the rows of past orders as they were. order_id is not unique, so one
// order can carry several taxes. ON DELETE CASCADE removes the rows along with their order, but
// SQLite acts on it only on a connection that has foreign key enforcement on.
const std::string_view k_create_order_taxes_table = R"(CREATE TABLE IF NOT EXISTS order_taxes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id INTEGER NOT NULL,
    tax_name TEXT NOT NULL,
    tax_rate REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    FOREIGN KEY (order_id) REFERENCES orders(id) ON DELETE CASCADE
))";

namespace {

// The tables in creation order, a table's parents before it; the two tax tables follow them.
constexpr std::string_view k_create_other_tables[] = {
    R"(CREATE TABLE IF NOT EXISTS items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    category TEXT NOT NULL,
    cost_price REAL NOT NULL DEFAULT 0,
    selling_price REAL NOT NULL DEFAULT 0,
    unit_type TEXT NOT NULL DEFAULT 'piece',
    status TEXT NOT NULL DEFAULT 'active',
    low_stock_threshold INTEGER DEFAULT 10,
    barcode TEXT DEFAULT NULL,
    image_path TEXT DEFAULT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))",
    R"(CREATE TABLE IF NOT EXISTS categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
))",
    R"(CREATE TABLE IF NOT EXISTS production (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id INTEGER NOT NULL,
    date DATE NOT NULL,
    quantity REAL NOT NULL,
    total_cost REAL NOT NULL,
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (item_id) REFERENCES items(id)
))",
    R"(CREATE TABLE IF NOT EXISTS sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id INTEGER NOT NULL,
    date DATE NOT NULL,
    quantity REAL NOT NULL,
    selling_price REAL NOT NULL,
    total_amount REAL NOT NULL,
    payment_method TEXT NOT NULL DEFAULT 'cash',
    notes TEXT,
    customer_id INTEGER DEFAULT NULL,
    order_id INTEGER DEFAULT NULL,
    item_discount REAL DEFAULT 0,
    cost_price REAL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (item_id) REFERENCES items(id)
))",
    R"(CREATE TABLE IF NOT EXISTS cash_flow (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    date DATE NOT NULL,
    type TEXT NOT NULL,
    category TEXT,
    amount REAL NOT NULL,
    description TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    payment_method TEXT NOT NULL DEFAULT 'cash'
))",
    R"(CREATE TABLE IF NOT EXISTS stock (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id INTEGER NOT NULL UNIQUE,
    current_quantity REAL NOT NULL DEFAULT 0,
    last_updated DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (item_id) REFERENCES items(id)
))",
    R"(CREATE TABLE IF NOT EXISTS reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    date DATE NOT NULL UNIQUE,
    file_path TEXT NOT NULL,
    uploaded_to_drive INTEGER DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
))",
    R"(CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT NOT NULL UNIQUE,
    address TEXT,
    status TEXT NOT NULL DEFAULT 'active',
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))",
    R"(CREATE TABLE IF NOT EXISTS orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    date DATE NOT NULL,
    customer_id INTEGER,
    payment_method TEXT NOT NULL DEFAULT 'cash',
    subtotal REAL NOT NULL DEFAULT 0,
    total_amount REAL NOT NULL DEFAULT 0,
    item_count INTEGER NOT NULL DEFAULT 0,
    notes TEXT,
    status TEXT DEFAULT 'completed',
    discount_percent REAL DEFAULT 0,
    discount_amount REAL DEFAULT 0,
    tax_name TEXT DEFAULT NULL,
    tax_rate REAL DEFAULT 0,
    tax_amount REAL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    amount_owed REAL DEFAULT NULL,
    FOREIGN KEY (customer_id) REFERENCES customers(id)
))",
    R"(CREATE TABLE IF NOT EXISTS settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    bakery_name TEXT DEFAULT 'My Business',
    business_name TEXT DEFAULT 'My Business',
    business_type TEXT DEFAULT 'manufacturing',
    currency TEXT DEFAULT 'PKR',
    auto_excel_generation INTEGER DEFAULT 1,
    low_stock_alert INTEGER DEFAULT 1,
    google_drive_connected INTEGER DEFAULT 0,
    pin_hash TEXT DEFAULT NULL,
    pin_enabled INTEGER DEFAULT 0,
    receipt_header TEXT DEFAULT '',
    receipt_footer TEXT DEFAULT 'Thank you for your purchase!',
    receipt_footer_description TEXT DEFAULT '',
    receipt_logo_path TEXT DEFAULT NULL,
    credit_enabled INTEGER DEFAULT 1,
    theme_color TEXT DEFAULT '#3B82F6',
    logo_path TEXT DEFAULT NULL,
    language TEXT DEFAULT 'en',
    onboarding_completed INTEGER DEFAULT 0,
    tax_enabled INTEGER DEFAULT 0,
    tax_name TEXT DEFAULT 'Tax',
    tax_rate REAL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))",
    R"(CREATE TABLE IF NOT EXISTS returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id INTEGER NOT NULL,
    return_date DATE NOT NULL,
    return_type TEXT NOT NULL DEFAULT 'full',
    total_amount REAL NOT NULL DEFAULT 0,
    reason TEXT,
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (order_id) REFERENCES orders(id)
))",
    R"(CREATE TABLE IF NOT EXISTS return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_id INTEGER NOT NULL,
    item_id INTEGER NOT NULL,
    item_name TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    total_amount REAL NOT NULL,
    FOREIGN KEY (return_id) REFERENCES returns(id),
    FOREIGN KEY (item_id) REFERENCES items(id)
))",
    R"(CREATE TABLE IF NOT EXISTS pins (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    pin_hash TEXT NOT NULL UNIQUE,
    is_admin INTEGER DEFAULT 0,
    active INTEGER DEFAULT 1,
    created_by INTEGER,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (created_by) REFERENCES pins(id)
))",
    R"(CREATE TABLE IF NOT EXISTS pin_permissions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    pin_id INTEGER NOT NULL,
    permission TEXT NOT NULL,
    allowed INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (pin_id) REFERENCES pins(id) ON DELETE CASCADE,
    UNIQUE(pin_id, permission)
))",
};

// The indexes of schema creation, in order. The indexes over sales.order_id, sales.customer_id,
// items.barcode and the credit orders (orders.status) are left to the upgrade steps, which build
// them once their columns are sure to exist in an older file.
constexpr std::string_view k_create_indexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_production_date ON production(date)",
    "CREATE INDEX IF NOT EXISTS idx_production_item ON production(item_id)",
    "CREATE INDEX IF NOT EXISTS idx_sales_date ON sales(date)",
    "CREATE INDEX IF NOT EXISTS idx_sales_item ON sales(item_id)",
    "CREATE INDEX IF NOT EXISTS idx_cash_flow_date ON cash_flow(date)",
    "CREATE INDEX IF NOT EXISTS idx_items_status ON items(status)",
    "CREATE INDEX IF NOT EXISTS idx_customers_phone ON customers(phone)",
    "CREATE INDEX IF NOT EXISTS idx_customers_status ON customers(status)",
    "CREATE INDEX IF NOT EXISTS idx_orders_date ON orders(date)",
    "CREATE INDEX IF NOT EXISTS idx_orders_customer ON orders(customer_id)",
    "CREATE INDEX IF NOT EXISTS idx_returns_order ON returns(order_id)",
    "CREATE INDEX IF NOT EXISTS idx_returns_date ON returns(return_date)",
    "CREATE INDEX IF NOT EXISTS idx_return_items_return ON return_items(return_id)",
    "CREATE INDEX IF NOT EXISTS idx_pins_active ON pins(active)",
    "CREATE INDEX IF NOT EXISTS idx_pins_is_admin ON pins(is_admin)",
    "CREATE INDEX IF NOT EXISTS idx_pin_permissions_pin ON pin_permissions(pin_id)",
    "CREATE INDEX IF NOT EXISTS idx_order_taxes_order ON order_taxes(order_id)",
};

// Expects a query whose first column is an integer, as COUNT(*) is; integer_at throws on text or a
// REAL. An empty table still gives a row, holding 0, so there is one to fetch either way.
std::int64_t count_rows(DbPool& pool, std::string_view sql) {
    // The handle is local, so it is destroyed before the caller acquires a connection for its
    // insert.
    auto connection = pool.acquire();
    return fetch_one(*connection, sql, {}, [](const Row& row) { return row.integer_at(0); });
}

}  // namespace

void create_tables(DbPool& pool) {
    // The mode the pragma reports back is not looked at; execute steps past its row.
    execute(pool, "PRAGMA journal_mode = WAL");
    // The array puts items before production, sales and stock, customers before orders, and orders
    // before returns and return_items. SQLite looks for a foreign key's parent when rows are
    // written, not at CREATE TABLE, so the order helps the reader more than the database.
    for (std::string_view sql : k_create_other_tables) execute(pool, sql);
    execute(pool, k_create_taxes_table);
    execute(pool, k_create_order_taxes_table);
    // Indexes come after all the tables because CREATE INDEX fails when its table or column is
    // missing; idx_order_taxes_order needs the table created just above. An index added here over
    // a column that an older file lacks would throw and stop the call before the defaults are
    // written.
    for (std::string_view sql : k_create_indexes) execute(pool, sql);

    // The CHECK on settings allows only id 1, so the table holds one row at most. The default row
    // goes in just when there is none, and an existing row keeps its stored values.
    if (count_rows(pool, "SELECT COUNT(*) FROM settings") == 0) {
        insert_default_settings(*pool.acquire());
    }
    // A single category is enough to skip this block: a table holding only "Bread" gets neither
    // General nor Other. A table whose rows have all been deleted counts as new and receives both
    // names again on the next call.
    if (count_rows(pool, "SELECT COUNT(*) FROM categories") == 0) {
        auto connection = pool.acquire();
        for (std::string_view name : {"General", "Other"})
            insert_category_if_new(*connection, name);
    }
}

}  // namespace tillora::db
