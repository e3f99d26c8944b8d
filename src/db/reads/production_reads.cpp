/*
 * Holds the statements that read production entries, as lists joined to their items or as one bare
 * row by id.
 */
#include "db/reads/production_reads.h"

#include <string_view>

namespace tillora::db {
namespace {

// The inner join leaves out an entry whose item is gone, while production_entry_sql, which joins
// nothing, still finds it.
std::string entries(std::string_view tail) {
    return "SELECT p.*, i.name as item_name, i.category, i.unit_type FROM production p JOIN items "
           "i "
           "ON p.item_id = i.id " +
           std::string(tail);
}

}  // namespace

const std::string& production_entries_on_sql() {
    static const std::string sql = entries("WHERE p.date = ?1 ORDER BY p.created_at DESC");
    return sql;
}

const std::string& production_entries_between_sql() {
    static const std::string sql =
        entries("WHERE p.date BETWEEN ?1 AND ?2 ORDER BY p.date DESC, p.created_at DESC");
    return sql;
}

const std::string& production_entry_sql() {
    static const std::string sql = "SELECT item_id, quantity, notes FROM production WHERE id = ?1";
    return sql;
}

}  // namespace tillora::db
