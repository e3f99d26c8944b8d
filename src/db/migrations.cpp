#include "db/migrations.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/cash_book_totals.h"
#include "db/cash_method_upgrade.h"
#include "db/change_counters.h"
#include "db/credit_orders.h"
#include "db/low_stock_rows.h"
#include "db/permissions.h"
#include "db/pin_store.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/writes/order_writes.h"
#include "db/writes/settings_writes.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

struct ColumnAddition {
    std::string_view table;
    std::string_view column;
    std::string_view definition;
};

// The columns an older file may lack, in the order they are added. Each definition is the one the
// schema gives the column, except business_name: added without a default, it is filled from
// bakery_name right after.
constexpr ColumnAddition k_column_additions[] = {
    {"settings", "pin_hash", "TEXT DEFAULT NULL"},
    {"settings", "pin_enabled", "INTEGER DEFAULT 0"},
    {"settings", "receipt_header", "TEXT DEFAULT ''"},
    {"settings", "receipt_footer", "TEXT DEFAULT 'Thank you for your purchase!'"},
    {"settings", "receipt_footer_description", "TEXT DEFAULT ''"},
    {"settings", "receipt_logo_path", "TEXT DEFAULT NULL"},
    {"settings", "business_type", "TEXT DEFAULT 'manufacturing'"},
    {"settings", "business_name", "TEXT"},
    {"settings", "credit_enabled", "INTEGER DEFAULT 1"},
    {"settings", "theme_color", "TEXT DEFAULT '#3B82F6'"},
    {"settings", "logo_path", "TEXT DEFAULT NULL"},
    {"settings", "language", "TEXT DEFAULT 'en'"},
    {"settings", "onboarding_completed", "INTEGER DEFAULT 0"},
    {"settings", "tax_enabled", "INTEGER DEFAULT 0"},
    {"settings", "tax_name", "TEXT DEFAULT 'Tax'"},
    {"settings", "tax_rate", "REAL DEFAULT 0"},
    {"orders", "status", "TEXT DEFAULT 'completed'"},
    {"orders", "discount_percent", "REAL DEFAULT 0"},
    {"orders", "discount_amount", "REAL DEFAULT 0"},
    {"orders", "tax_name", "TEXT DEFAULT NULL"},
    {"orders", "tax_rate", "REAL DEFAULT 0"},
    {"orders", "tax_amount", "REAL DEFAULT 0"},
    {"sales", "customer_id", "INTEGER DEFAULT NULL"},
    {"sales", "order_id", "INTEGER DEFAULT NULL"},
    {"sales", "item_discount", "REAL DEFAULT 0"},
    {"items", "barcode", "TEXT DEFAULT NULL"},
    {"items", "image_path", "TEXT DEFAULT NULL"},
    {"order_keys", "sale_fingerprint", "TEXT DEFAULT NULL"},
    {"payment_keys", "order_id", "INTEGER DEFAULT NULL"},
    {"payment_keys", "asked_amount", "REAL DEFAULT NULL"},
};

// Built here rather than in the schema step: in an older file their columns exist only after the
// column additions.
constexpr std::string_view k_upgrade_indexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_sales_order ON sales(order_id)",
    "CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales(customer_id)",
    "CREATE INDEX IF NOT EXISTS idx_order_taxes_order ON order_taxes(order_id)",
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_items_barcode ON items(barcode) WHERE barcode IS NOT "
    "NULL",
};

// Indexes that let a day's figures and an order's cash rows be found without reading the whole
// history: items by when they were added (the dashboard's count of the day's new items), and the
// cash book by category, type and description, whose order label prefix finds an order's rows.
// And the sales history reads its range a window at a time (db/reads/order_window_reads.h): its own
// order walks (date, created_at) from the window's end and stops after it, and the summary
// counts and the book's order takings of a range read the second index alone, never the orders
// table.
constexpr std::string_view k_lookup_indexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_items_created_at ON items(created_at)",
    "CREATE INDEX IF NOT EXISTS idx_orders_date_created ON orders(date, created_at)",
    "CREATE INDEX IF NOT EXISTS idx_orders_range_counts ON orders(date, payment_method, "
    "customer_id, status, item_count, subtotal, discount_amount, tax_amount)",
    "CREATE INDEX IF NOT EXISTS idx_cash_flow_description ON cash_flow(category, type, "
    "description)",
};

// Indexes in the orders of the product windows (db/reads/item_window_reads.h), each ending where
// the window's tie-break by id begins, since an index holds its rows' ids in order after its
// columns: a window is then read as the rows from its offset on, not found by sorting every
// product. The list's own order with and without the status filter, then each sortable column.
constexpr std::string_view k_item_window_indexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_items_category_name ON items(category, name)",
    "CREATE INDEX IF NOT EXISTS idx_items_status_category_name ON items(status, category, name)",
    "CREATE INDEX IF NOT EXISTS idx_items_barcode_nocase ON items(barcode COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_items_name_nocase ON items(name COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_items_category_nocase ON items(category COLLATE NOCASE, name "
    "COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_items_cost_price ON items(cost_price)",
    "CREATE INDEX IF NOT EXISTS idx_items_selling_price ON items(selling_price)",
    "CREATE INDEX IF NOT EXISTS idx_items_unit_type_nocase ON items(unit_type COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_items_low_stock_threshold ON items(low_stock_threshold)",
};

// Partial indexes over the credit orders alone, which are few of a shop's orders: the credit lists
// and figures read these instead of every order. Upgrade steps too, as the condition reads
// orders.status. SQLite picks a partial index only for a statement that carries the same
// condition, so each "{}" takes the one definition. The second holds every column its statements
// read, the condition's own included, so that they never visit the orders table.
constexpr std::string_view k_credit_order_indexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_orders_credit_date ON orders(date) WHERE {}",
    "CREATE INDEX IF NOT EXISTS idx_orders_credit_customer ON orders(customer_id, total_amount, "
    "amount_owed, created_at, payment_method, status) WHERE {}",
};

// The wrong PINs that the PIN throttle counts (services/pins/pin_throttle.h), kept in the file so
// that a restart does not clear them. A table of this program's own, which no earlier release had.
constexpr std::string_view k_create_pin_failures_table =
    R"(CREATE TABLE IF NOT EXISTS pin_failures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    failed_at_ms INTEGER NOT NULL
))";

// The shop's PIN salt (db/writes/pin_salt_writes.h): one row, made at the first PIN sealed. A
// table of this program's own; an earlier release ignores it.
constexpr std::string_view k_create_pin_salt_table =
    R"(CREATE TABLE IF NOT EXISTS pin_salt (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    salt TEXT NOT NULL
))";

// A till's checkout key and the order stored under it, apart from the order rows so that their
// readers and restored backups keep their columns. The sale's fingerprint tells a repeat from a
// changed cart; a key filed before it was kept has none, and is taken for a changed cart.
constexpr std::string_view k_create_order_keys_table =
    R"(CREATE TABLE IF NOT EXISTS order_keys (
    order_key TEXT PRIMARY KEY,
    order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
    sale_fingerprint TEXT DEFAULT NULL
))";

// A credit payment's key and the cash-book row that booked the payment, which is all that is
// stored of a payment: a deleted row takes its key with it. The order paid and the amount asked
// (none for all that was owed) tell a repeat from another payment; a key filed before they were
// kept has neither, and answers its payment as stored.
constexpr std::string_view k_create_payment_keys_table =
    R"(CREATE TABLE IF NOT EXISTS payment_keys (
    payment_key TEXT PRIMARY KEY,
    payment_id INTEGER NOT NULL REFERENCES cash_flow(id) ON DELETE CASCADE,
    order_id INTEGER DEFAULT NULL,
    asked_amount REAL DEFAULT NULL
))";

bool is_plain_name(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

void require_plain_name(std::string_view name) {
    if (!is_plain_name(name)) throw CommandError(fmt::format("not a plain SQL name: {}", name));
}

void add_columns_of(DbPool& pool, std::string_view table) {
    for (const ColumnAddition& addition : k_column_additions) {
        if (addition.table == table) {
            add_column_if_missing(pool, addition.table, addition.column, addition.definition);
        }
    }
}

// An integer flag as stored. A value of any other storage class (a text '1', a real) is no flag
// value at all: the step that reads it does nothing rather than fail every start.
std::optional<std::int64_t> stored_integer(const Row& row, int index) {
    if (row.storage_class(index) != SQLITE_INTEGER) return std::nullopt;
    return row.read_integer(index, "flag");
}

std::optional<std::string> stored_text(const Row& row, int index) {
    if (row.storage_class(index) != SQLITE_TEXT) return std::nullopt;
    return row.read_text(index, "pin_hash");
}

struct LegacyPin {
    std::optional<std::string> pin_hash;
    std::optional<std::int64_t> pin_enabled;
};

// The single PIN of older releases, kept in settings, becomes the Admin PIN user with every
// permission. Runs inside the caller's transaction, so a failure leaves no half-made Admin.
void move_single_pin(Connection& connection) {
    const auto pins = fetch_one(connection, "SELECT COUNT(*) FROM pins", {},
                                [](const Row& row) { return row.integer_at(0); });
    if (pins > 0) return;
    const auto legacy =
        fetch_optional(connection, "SELECT pin_hash, pin_enabled FROM settings WHERE id = 1", {},
                       [](const Row& row) {
                           return LegacyPin{stored_text(row, 0), stored_integer(row, 1)};
                       });
    if (!legacy || !legacy->pin_hash || legacy->pin_enabled != 1) return;

    const std::int64_t admin_id =
        insert_pin_row(connection, "Admin", *legacy->pin_hash, true, std::nullopt);
    const auto& names = all_permission_names();
    set_pin_permissions(connection, admin_id, std::vector<std::string>(names.begin(), names.end()));
}

// A file that already holds items or customers was set up before the first-run wizard existed.
void mark_onboarding_done_when_in_use(Connection& connection) {
    const auto flag =
        fetch_optional(connection, "SELECT onboarding_completed FROM settings WHERE id = 1", {},
                       [](const Row& row) { return stored_integer(row, 0); });
    if (!flag || *flag != 0) return;
    const auto total =
        fetch_one(connection,
                  "SELECT (SELECT COUNT(*) FROM items) + (SELECT COUNT(*) FROM customers) as total",
                  {}, [](const Row& row) { return row.integer("total"); });
    if (total <= 0) return;
    complete_onboarding(connection);
}

template <class Step>
void in_transaction(DbPool& pool, Step step) {
    auto connection = pool.acquire();
    Transaction transaction(*connection);
    step(*connection);
    transaction.commit();
}

// Older releases lowered a part-paid order's subtotal and total to what was still owed, so the
// day it was sold lost revenue. Such an order is known by its part-payment note (the till's, or
// the sample data's). What it sold is worked out again as the till priced it: each line's value
// after its own discount, the subtotal, the order's stored discount, and its tax rows (or the
// single tax of the oldest files), each rounded to the cent. What it owed moves to its own
// column. An order without lines keeps its figures, as nothing tells what it sold.
void restore_sold_figures_of_part_paid_orders(Connection& connection) {
    struct PartPaid {
        std::int64_t id;
        double total_amount;
        double discount_amount;
        double tax_amount;
    };
    const auto orders = fetch_all(
        connection,
        "SELECT id, total_amount, discount_amount, tax_amount FROM orders WHERE notes LIKE "
        "'%Partial payment of %' OR notes LIKE '%Credit partially paid%'",
        {}, [](const Row& row) {
            return PartPaid{row.integer("id"), row.real("total_amount"),
                            row.opt_real("discount_amount").value_or(0.0),
                            row.opt_real("tax_amount").value_or(0.0)};
        });
    const auto cents = [](double value) { return std::round(value * 100) / 100; };
    for (const PartPaid& order : orders) {
        const auto line_values = fetch_all(
            connection,
            "SELECT quantity, selling_price, item_discount FROM sales WHERE order_id = ?1 ORDER "
            "BY id",
            {order.id}, [](const Row& row) {
                const double gross = row.real("quantity") * row.real("selling_price");
                return gross - row.opt_real("item_discount").value_or(0.0) * gross / 100;
            });
        if (line_values.empty()) continue;
        double lines = 0.0;
        for (double value : line_values) lines += value;
        const auto tax_rows = fetch_all(
            connection, "SELECT tax_amount FROM order_taxes WHERE order_id = ?1 ORDER BY id",
            {order.id}, [](const Row& row) { return row.real("tax_amount"); });
        double taxes = 0.0;
        for (double amount : tax_rows) taxes += amount;
        const double tax = tax_rows.empty() ? order.tax_amount : cents(taxes);
        const double subtotal = cents(lines);
        const double total = cents(tax + (subtotal - order.discount_amount));
        if (total <= cents(order.total_amount)) continue;
        restore_sold_figures(connection, order.id, subtotal, total, order.total_amount);
    }
}

// What a credit order owes became its own column. The column, the credit index that covers it
// and the sold figures of the orders lowered before are brought in together and once: a file
// that has the column has had them all.
void add_amount_owed(DbPool& pool) {
    if (column_exists(pool, "orders", "amount_owed")) return;
    in_transaction(pool, [](Connection& connection) {
        execute(connection, "ALTER TABLE orders ADD COLUMN amount_owed REAL DEFAULT NULL");
        execute(connection, "DROP INDEX IF EXISTS idx_orders_credit_customer");
        restore_sold_figures_of_part_paid_orders(connection);
    });
}

// A sale line keeps the cost price its goods had when sold, so that a later cost edit leaves the
// profit of the days before as it was. The lines stored before take their item's cost price of
// the upgrade, once: a file that has the column has had it.
void add_sale_cost_price(DbPool& pool) {
    if (column_exists(pool, "sales", "cost_price")) return;
    in_transaction(pool, [](Connection& connection) {
        execute(connection, "ALTER TABLE sales ADD COLUMN cost_price REAL DEFAULT 0");
        execute(connection,
                "UPDATE sales SET cost_price = COALESCE((SELECT i.cost_price FROM items i WHERE "
                "i.id = sales.item_id), 0)");
    });
}

// Where a cash-book row's money is became its own column; the rows written before it get theirs
// in the same step, so a file that has the column has them all.
void add_cash_flow_payment_method(DbPool& pool) {
    if (column_exists(pool, "cash_flow", "payment_method")) return;
    in_transaction(pool, [](Connection& connection) {
        execute(connection,
                "ALTER TABLE cash_flow ADD COLUMN payment_method TEXT NOT NULL DEFAULT 'cash'");
        fill_cash_flow_payment_methods(connection);
    });
}

}  // namespace

bool column_exists(DbPool& pool, std::string_view table, std::string_view column) {
    require_plain_name(table);
    auto connection = pool.acquire();
    const auto names =
        fetch_all(*connection, fmt::format("SELECT name FROM pragma_table_info('{}')", table), {},
                  [](const Row& row) { return row.text("name"); });
    return std::find(names.begin(), names.end(), column) != names.end();
}

bool table_exists(Connection& connection, std::string_view name) {
    return fetch_one(connection,
                     "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1",
                     {name}, [](const Row& row) { return row.integer_at(0); }) > 0;
}

void add_column_if_missing(DbPool& pool, std::string_view table, std::string_view column,
                           std::string_view definition) {
    require_plain_name(column);
    if (column_exists(pool, table, column)) return;
    execute(pool, fmt::format("ALTER TABLE {} ADD COLUMN {} {}", table, column, definition));
}

void run_migrations(DbPool& pool) {
    add_columns_of(pool, "settings");
    if (column_exists(pool, "settings", "business_name")) {
        fill_business_name_from_legacy(*pool.acquire());
    }
    add_columns_of(pool, "orders");
    add_columns_of(pool, "sales");
    add_columns_of(pool, "items");

    execute(pool, k_create_taxes_table);
    execute(pool, k_create_order_taxes_table);
    execute(pool, k_create_pin_failures_table);
    execute(pool, k_create_pin_salt_table);
    execute(pool, k_create_order_keys_table);
    execute(pool, k_create_payment_keys_table);
    add_amount_owed(pool);
    add_sale_cost_price(pool);
    add_cash_flow_payment_method(pool);
    add_columns_of(pool, "order_keys");
    add_columns_of(pool, "payment_keys");
    for (std::string_view sql : k_upgrade_indexes) execute(pool, sql);
    for (std::string_view sql : k_lookup_indexes) execute(pool, sql);
    for (std::string_view sql : k_item_window_indexes) execute(pool, sql);
    for (std::string_view sql : k_credit_order_indexes) {
        execute(pool, fmt::format(fmt::runtime(sql), k_credit_order));
    }

    in_transaction(pool, move_single_pin);
    in_transaction(pool, mark_onboarding_done_when_in_use);
    prepare_change_counters(pool);
    prepare_cash_book_totals(pool);
    prepare_low_stock_rows(pool);
}

}  // namespace tillora::db
