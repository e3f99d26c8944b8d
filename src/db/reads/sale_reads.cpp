/*
 * Builds the sale row statements from one shared join, so they all carry the same sale, item and
 * customer columns and differ only in their filter, their order and one extra item column. Each
 * text is put together on the first call and kept in a static.
 */
#include "db/reads/sale_reads.h"

#include <string_view>

namespace tillora::db {
namespace {

// The item by an inner join, so a row whose item is gone is left out; the customer by an outer one.
std::string entries(std::string_view item_columns, std::string_view tail) {
    // The tail lands after the joins, so it can use the aliases s, i and c. The item columns need
    // no comma at either end, as the text around them supplies both.
    return "SELECT s.*, " + std::string(item_columns) +
           ", c.name as customer_name, c.phone as customer_phone FROM sales s JOIN items i ON "
           "s.item_id = i.id LEFT JOIN customers c ON s.customer_id = c.id " +
           std::string(tail);
}

constexpr std::string_view k_entry_item = "i.name as item_name, i.category, i.unit_type";

}  // namespace

const std::string& sale_entries_on_sql() {
    static const std::string sql =
        entries(k_entry_item, "WHERE s.date = ?1 ORDER BY s.created_at DESC, s.id DESC");
    return sql;
}

// BETWEEN includes both end dates; a start later than the end matches nothing.
const std::string& sale_entries_between_sql() {
    static const std::string sql = entries(
        k_entry_item,
        "WHERE s.date BETWEEN ?1 AND ?2 ORDER BY s.date DESC, s.created_at DESC, s.id DESC");
    return sql;
}

const std::string& sale_entry_sql() {
    static const std::string sql = entries(k_entry_item, "WHERE s.id = ?1");
    return sql;
}

const std::string& sale_entry_detail_sql() {
    static const std::string sql =
        entries(std::string(k_entry_item) + ", i.cost_price", "WHERE s.id = ?1");
    return sql;
}

// Reads sales without the item join, so a row whose item is gone still counts here although the
// entry statements leave it out.
const std::string& last_sale_id_sql() {
    static const std::string sql = "SELECT MAX(id) as last_id FROM sales";
    return sql;
}

}  // namespace tillora::db
