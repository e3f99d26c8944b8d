#include "db/low_stock_rows.h"

#include <fmt/format.h>

#include <string>

#include "db/migrations.h"
#include "db/query.h"

namespace tillora::db {
namespace {

// One row for each row of the join that passes the rule: the product, and its stock row (0 for
// none).
constexpr std::string_view k_create_table =
    R"(CREATE TABLE low_stock_rows (
    item_id INTEGER NOT NULL,
    stock_id INTEGER NOT NULL,
    PRIMARY KEY (item_id, stock_id)
))";

// The rows of the join that pass the rule, narrowed by `where` (a condition or "1").
std::string passing(std::string_view where) {
    return fmt::format(
        "INSERT INTO low_stock_rows (item_id, stock_id) SELECT i.id, COALESCE(s.id, 0) FROM items "
        "i LEFT JOIN stock s ON i.id = s.item_id WHERE {} AND {};",
        k_low_stock_condition, where);
}

// Tells the product's rows again from what is stored now.
std::string refreshed(std::string_view item_id) {
    return fmt::format("DELETE FROM low_stock_rows WHERE item_id = {0}; {1}", item_id,
                       passing(fmt::format("i.id = {}", item_id)));
}

struct Trigger {
    std::string_view name;
    std::string_view event;
    std::string_view table;
    std::string_view old_item;  // the product the row was of, or nothing
    std::string_view new_item;  // the product the row is of now, or nothing
};

// A product's own row and its stock row decide whether it is low; a changed product id or stock
// row moved to another product refreshes both.
constexpr Trigger k_triggers[] = {
    {"items_insert", "INSERT", "items", "", "NEW.id"},
    {"items_update", "UPDATE", "items", "OLD.id", "NEW.id"},
    {"items_delete", "DELETE", "items", "OLD.id", ""},
    {"stock_insert", "INSERT", "stock", "", "NEW.item_id"},
    {"stock_update", "UPDATE OF item_id, current_quantity", "stock", "OLD.item_id", "NEW.item_id"},
    {"stock_delete", "DELETE", "stock", "OLD.item_id", ""},
};

}  // namespace

void prepare_low_stock_rows(DbPool& pool) {
    auto connection = pool.acquire();
    Transaction transaction(*connection);
    if (table_exists(*connection, "low_stock_rows")) return;
    execute(*connection, k_create_table);
    execute(*connection, passing("1"));
    for (const Trigger& trigger : k_triggers) {
        std::string body;
        if (!trigger.old_item.empty()) body += refreshed(trigger.old_item);
        if (!trigger.new_item.empty()) body += " " + refreshed(trigger.new_item);
        execute(*connection,
                fmt::format("CREATE TRIGGER low_stock_rows_{} AFTER {} ON {} BEGIN {} END",
                            trigger.name, trigger.event, trigger.table, body));
    }
    transaction.commit();
}

std::int64_t low_stock_count(Connection& connection) {
    return fetch_one(connection, "SELECT COUNT(*) FROM low_stock_rows", {},
                     [](const Row& row) { return row.integer_at(0); });
}

}  // namespace tillora::db
