/*
 * Builds the item statements by joining a shared SELECT head to a tail with the condition and
 * order, and runs the low-stock and cost reads itself. Both heads join stock with a LEFT JOIN, so
 * an item without a stock row is still listed, with quantity 0.0. The finished texts are kept in
 * function-local statics and handed out by reference. The low-stock list and its shortened form
 * share one builder, so their condition and order cannot drift apart.
 */
#include "db/reads/item_reads.h"

#include <string_view>

#include "db/low_stock_rows.h"
#include "db/query.h"
#include "db/read_transaction.h"

namespace tillora::db {
namespace {

// Each statement is one of these heads with its own tail, which begins with a blank.
constexpr std::string_view k_items_with_stock =
    "SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM items i LEFT JOIN stock s ON i.id "
    "= s.item_id";
// Differs from the head above only in the name of the quantity column. Readers that look columns
// up by name depend on it, so the heads are not interchangeable.
constexpr std::string_view k_items_with_quantity =
    "SELECT i.*, COALESCE(s.current_quantity, 0.0) as current_quantity FROM items i LEFT JOIN "
    "stock s ON i.id = s.item_id";

std::string statement(std::string_view head, std::string_view tail) {
    return std::string(head) + std::string(tail);
}

// The low-stock list's condition; products without a stock row sort first, their stored quantity
// being NULL.
std::string low_stock_where() { return " WHERE " + std::string(k_low_stock_condition); }

std::string low_stock_list_sql(std::string_view tail) {
    // The prefix in s.current_quantity picks the stored column. Without it ORDER BY would take the
    // output column of that name, where a missing stock row is already 0.0 and would sort among
    // the real zeros.
    return statement(k_items_with_quantity,
                     low_stock_where() + " ORDER BY s.current_quantity ASC" + std::string(tail));
}

}  // namespace

const std::string& items_sql() {
    static const std::string sql = statement(k_items_with_stock, " ORDER BY i.category, i.name");
    return sql;
}

const std::string& active_items_sql() {
    static const std::string sql =
        statement(k_items_with_stock, " WHERE i.status = 'active' ORDER BY i.category, i.name");
    return sql;
}

const std::string& item_by_id_sql() {
    static const std::string sql = statement(k_items_with_stock, " WHERE i.id = ?1");
    return sql;
}

const std::string& active_item_by_barcode_sql() {
    static const std::string sql =
        statement(k_items_with_stock, " WHERE i.barcode = ?1 AND i.status = 'active'");
    return sql;
}

const std::string& active_items_by_barcode_like_sql() {
    // The caller supplies the wildcards in ?1; without any, LIKE matches only the whole barcode.
    static const std::string sql =
        statement(k_items_with_stock,
                  " WHERE i.barcode LIKE ?1 AND i.status = 'active' ORDER BY i.name LIMIT 10");
    return sql;
}

const std::string& items_created_on_sql() {
    static const std::string sql = statement(k_items_with_stock, " WHERE DATE(i.created_at) = ?1");
    return sql;
}

const std::string& item_quantity_by_id_sql() {
    static const std::string sql = statement(k_items_with_quantity, " WHERE i.id = ?1");
    return sql;
}

const std::string& stock_levels_sql() {
    // An item without a stock row reports quantity 0.0 and its own creation time as last_updated.
    static const std::string sql =
        "SELECT i.id, i.name, i.category, i.unit_type, i.low_stock_threshold, "
        "COALESCE(s.current_quantity, 0.0) as current_quantity, COALESCE(s.last_updated, "
        "i.created_at) as last_updated FROM items i LEFT JOIN stock s ON i.id = s.item_id WHERE "
        "i.status = 'active' ORDER BY i.category, i.name";
    return sql;
}

const std::string& item_cost_and_stock_sql() {
    // Only the quantity has a fallback: cost_price comes back as stored, NULL included, and an
    // unknown id gives no row.
    static const std::string sql =
        "SELECT i.cost_price, COALESCE(s.current_quantity, 0.0) as stock FROM items i LEFT JOIN "
        "stock s ON i.id = s.item_id WHERE i.id = ?1";
    return sql;
}

const std::string& low_item_quantities_sql() {
    static const std::string sql =
        statement(k_items_with_quantity, low_stock_where() + " ORDER BY i.name");
    return sql;
}

std::vector<ItemStock> read_low_stock(Connection& connection) {
    static const std::string sql = low_stock_list_sql("");
    return fetch_all(connection, sql, {}, item_stock_from_row);
}

json read_low_stock_head(Connection& connection, std::int64_t limit) {
    static const std::string head_sql = low_stock_list_sql(" LIMIT ?1");
    // Holds one snapshot over both reads, so a sale written between them cannot make the list and
    // the count disagree. It must be declared before the first read. SQLite refuses a BEGIN inside
    // an open transaction, so the connection must not be in one already.
    ReadTransaction snapshot(connection);
    const auto items = fetch_all(connection, head_sql, {limit}, item_stock_from_row);
    // The count is not given the limit, so it can exceed the number of items returned: with a
    // limit of 5 and 12 low items, the answer holds 5 items and the count 12.
    const std::int64_t count = low_stock_count(connection);
    return json{{"items", records_to_json(items)}, {"count", count}};
}

const std::string& item_named_sql() {
    // SQLite's built-in LOWER folds only ASCII letters: 'COLA' matches 'Cola', but 'É' does not
    // match 'é'.
    static const std::string sql = "SELECT id FROM items WHERE LOWER(name) = LOWER(?1)";
    return sql;
}

const std::string& other_item_named_sql() {
    // Leaving out ?2 lets an item keep its own name, or change only its capitals, without being
    // found as its own duplicate.
    static const std::string sql =
        "SELECT id FROM items WHERE LOWER(name) = LOWER(?1) AND id != ?2";
    return sql;
}

const std::string& active_barcode_holder_sql() {
    static const std::string sql =
        "SELECT name FROM items WHERE barcode = ?1 AND status = 'active'";
    return sql;
}

const std::string& other_barcode_holder_sql() {
    // Unlike active_barcode_holder_sql, this also finds inactive items that bear the barcode.
    static const std::string sql = "SELECT name FROM items WHERE barcode = ?1 AND id != ?2";
    return sql;
}

const std::string& item_cost_sql() {
    static const std::string sql = "SELECT cost_price, name FROM items WHERE id = ?1";
    return sql;
}

std::optional<double> read_item_cost(Connection& connection, std::int64_t item_id) {
    return fetch_optional(connection, item_cost_sql(), {item_id}, [](const Row& row) {
        // Column 0 is cost_price, so item_cost_sql must keep it first. A value not stored as a
        // float, NULL included, reads as 0.0; an empty result means that the item does not exist.
        return row.storage_class(0) == SQLITE_FLOAT ? row.real_value(0) : 0.0;
    });
}

const std::string& item_image_path_sql() {
    static const std::string sql = "SELECT image_path FROM items WHERE id = ?1";
    return sql;
}

}  // namespace tillora::db
